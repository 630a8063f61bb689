/*
 * A keyed block cipher that works in place on 8-byte units, each read as two big-endian 32-bit
 * words and mixed over a fixed number of cycles with four key words made from a seed by buildKey.
 * encipher and decipher hand whole units to encipherAll and decipherAll, which run runUnits with
 * vector lanes and finish the rest with the single-unit functions. Deciphering with the same key
 * undoes enciphering.
 */
#include "library/kvlCPTCipher.h"

#include <cstring>

// A multiplier of at most 32 bits times a word below 2^32 fits in 64 bits in buildKey, and a
// modulus of at most 2^32 keeps each key word within 32 bits.
static_assert (LYRN_CPT_KEY_MULTIPLIER > 1u && LYRN_CPT_KEY_MULTIPLIER <= 0xffffffffu,
               "the key multiplier must be a 32-bit number above 1");
static_assert (LYRN_CPT_KEY_MODULUS > 1u && LYRN_CPT_KEY_MODULUS <= 0x100000000u,
               "the key modulus must lie in 2 to 2^32");

namespace corvane::kvl
{
namespace
{
constexpr std::uint32_t delta = 0x9E3779B9u;

inline std::uint32_t loadBig (const unsigned char* p) noexcept
{
    // Big-endian on every host, so the same bytes give the same words everywhere.
    return ((std::uint32_t) p[0] << 24) | ((std::uint32_t) p[1] << 16) | ((std::uint32_t) p[2] << 8) | p[3];
}

inline void storeBig (unsigned char* p, std::uint32_t v) noexcept
{
    p[0] = (unsigned char) (v >> 24);
    p[1] = (unsigned char) (v >> 16);
    p[2] = (unsigned char) (v >> 8);
    p[3] = (unsigned char) v;
}

// Eight units at a time: every lane shares the running sum and so the key
// words, which lets the compiler keep the rounds in vector registers.
constexpr int lanes = 8;
typedef std::uint32_t Lanes __attribute__ ((vector_size (lanes * sizeof (std::uint32_t))));

constexpr int groups = 4;

template <bool encipherDirection>
inline __attribute__ ((always_inline)) void runUnits (unsigned char* data, std::size_t numUnits, const CPTCipher::Key& key) noexcept
{
    std::size_t u = 0;

    // Independent groups per pass hide the latency of each round's chain.
    for (; u + groups * lanes <= numUnits; u += groups * lanes)
    {
        Lanes v0[groups], v1[groups];
        auto* base = data + u * 8;

        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < lanes; ++i)
            {
                v0[g][i] = loadBig (base + (g * lanes + i) * 8);
                v1[g][i] = loadBig (base + (g * lanes + i) * 8 + 4);
            }

        if constexpr (encipherDirection)
        {
            std::uint32_t sum = 0;
            for (int c = 0; c < CPTCipher::cycles; ++c)
            {
                // The key word depends only on sum, never on the data, so one value serves every
                // lane of every group.
                const auto k0 = sum + key[sum & 3];
                for (int g = 0; g < groups; ++g)
                    v0[g] += (((v1[g] << 4) ^ (v1[g] >> 5)) + v1[g]) ^ k0;
                sum += delta;
                const auto k1 = sum + key[(sum >> 11) & 3];
                for (int g = 0; g < groups; ++g)
                    v1[g] += (((v0[g] << 4) ^ (v0[g] >> 5)) + v0[g]) ^ k1;
            }
        }
        else
        {
            // Starts from the sum that enciphering ends on, wrapping modulo 2^32, and runs the two
            // half-steps in reverse order with subtraction.
            std::uint32_t sum = delta * (std::uint32_t) CPTCipher::cycles;
            for (int c = 0; c < CPTCipher::cycles; ++c)
            {
                const auto k1 = sum + key[(sum >> 11) & 3];
                for (int g = 0; g < groups; ++g)
                    v1[g] -= (((v0[g] << 4) ^ (v0[g] >> 5)) + v0[g]) ^ k1;
                sum -= delta;
                const auto k0 = sum + key[sum & 3];
                for (int g = 0; g < groups; ++g)
                    v0[g] -= (((v1[g] << 4) ^ (v1[g] >> 5)) + v1[g]) ^ k0;
            }
        }

        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < lanes; ++i)
            {
                storeBig (base + (g * lanes + i) * 8, v0[g][i]);
                storeBig (base + (g * lanes + i) * 8 + 4, v1[g][i]);
            }
    }

    for (; u < numUnits; ++u)
    {
        auto* p = data + u * 8;
        std::uint32_t v[2] = { loadBig (p), loadBig (p + 4) };

        if constexpr (encipherDirection)
            CPTCipher::encipherUnit (v, key);
        else
            CPTCipher::decipherUnit (v, key);

        storeBig (p, v[0]);
        storeBig (p + 4, v[1]);
    }
}
// Built for AVX2 as well where the compiler can; the loader picks the clone
// that the processor supports. Not under ThreadSanitizer, whose instrumented
// clone picker would run before its runtime is up. The picker is an ELF
// feature (ifunc): Windows builds run the default code.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && ! defined(__SANITIZE_THREAD__)
 #define LYRN_CIPHER_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define LYRN_CIPHER_CLONES
#endif

LYRN_CIPHER_CLONES void encipherAll (unsigned char* data, std::size_t numUnits, const CPTCipher::Key& key) noexcept
{
    runUnits<true> (data, numUnits, key);
}

LYRN_CIPHER_CLONES void decipherAll (unsigned char* data, std::size_t numUnits, const CPTCipher::Key& key) noexcept
{
    runUnits<false> (data, numUnits, key);
}
} // namespace

CPTCipher::Key CPTCipher::buildKey (std::uint32_t seed) noexcept
{
    Key key {};
    std::uint64_t word = seed;

    // Each key word is the previous one times the multiplier, modulo the modulus, starting from
    // the seed, so the seed itself is not a key word.
    for (auto& k : key)
    {
        word = (word * keyMultiplier) % keyModulus;
        k = (std::uint32_t) word;
    }

    return key;
}

void CPTCipher::encipherUnit (std::uint32_t v[2], const Key& key) noexcept
{
    std::uint32_t v0 = v[0], v1 = v[1], sum = 0;

    for (int c = 0; c < cycles; ++c)
    {
        v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        sum += delta;
        v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
    }

    v[0] = v0;
    v[1] = v1;
}

void CPTCipher::decipherUnit (std::uint32_t v[2], const Key& key) noexcept
{
    std::uint32_t v0 = v[0], v1 = v[1], sum = delta * (std::uint32_t) cycles;

    for (int c = 0; c < cycles; ++c)
    {
        v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        sum -= delta;
        v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
    }

    v[0] = v0;
    v[1] = v1;
}

void CPTCipher::encipher (void* data, std::size_t numBytes, const Key& key) noexcept
{
    // Only whole units are processed: with the 8-byte units runUnits reads, 20 bytes give 2 units,
    // and the last 4 bytes stay as they are.
    encipherAll (static_cast<unsigned char*> (data), numBytes / unitSize, key);
}

void CPTCipher::decipher (void* data, std::size_t numBytes, const Key& key) noexcept
{
    decipherAll (static_cast<unsigned char*> (data), numBytes / unitSize, key);
}
} // namespace corvane::kvl
