#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The key-building constants are a build setting (see library/CMakeLists.txt);
// the archive writer in tools/ uses the same ones through this header.
#ifndef LYRN_CPT_KEY_MULTIPLIER
 #define LYRN_CPT_KEY_MULTIPLIER 2654435761u
#endif
#ifndef LYRN_CPT_KEY_MODULUS
 #define LYRN_CPT_KEY_MODULUS 4294967291u
#endif

namespace corvane::kvl
{
/** The block cipher of enciphered archives: XTEA, 32 cycles, big-endian words.

    This only obscures the file format. The key is derived from a seed stored
    in the archive itself by a fixed public step, so anyone with this code (or
    the build setting) can read an archive: it is not protection of any kind.
*/
class CPTCipher
{
public:
    using Key = std::array<std::uint32_t, 4>;

    static constexpr std::uint64_t keyMultiplier = LYRN_CPT_KEY_MULTIPLIER;
    static constexpr std::uint64_t keyModulus = LYRN_CPT_KEY_MODULUS;
    static constexpr int cycles = 32;
    static constexpr int unitSize = 8;

    /** Word 0 from the seed, every further word from the one before. */
    static Key buildKey (std::uint32_t seed) noexcept;

    /** One 64-bit unit as two words (word 0 = bytes 0..3 big-endian). */
    static void encipherUnit (std::uint32_t v[2], const Key& key) noexcept;
    static void decipherUnit (std::uint32_t v[2], const Key& key) noexcept;

    /** Whole 8-byte units in place; a trailing part unit is left as it is. */
    static void encipher (void* data, std::size_t numBytes, const Key& key) noexcept;
    static void decipher (void* data, std::size_t numBytes, const Key& key) noexcept;
};
} // namespace corvane::kvl
