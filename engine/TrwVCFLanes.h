#pragma once

#include <cstdint>

class TrwVCF;

/** Filter 1 run side by side, one filter per vector lane, for TrwVCF::processMany.

    The recursion is written once, over an instruction set's vector operations (Ops), and
    each lane does exactly the scalar arithmetic of one filter alone (same operations in
    the same order, no fused multiply-add): the same bits at any width.

    Each file that instantiates run gives it Ops of its own in an unnamed namespace, and
    nothing here calls an inline function of another header: a file built for a wider
    instruction set then lends no function to the rest of the program. */
struct TrwVCFLanes
{
    static constexpr int maxVectors = 3; // three vectors hide the recursion's latency best

    /** One filter's block: its buffers, coefficients and state, read and written back. */
    struct Lane
    {
        const float* in;
        float* out;
        TrwVCF* filter; // null for a padding lane
        float f, q, lo, bp, hp;
        std::uint32_t noise;
    };

    /** Lanes 0 .. numVectors x Ops::width - 1 over numSamples in mode 0 (low-pass), 1 (high-pass)
        or 2 (band-pass). */
    template <class Ops, int mode, int numVectors>
    static void run (Lane* lanes, int numSamples) noexcept;

    /** Four lanes per vector (SSE2, the x86-64 baseline). */
    static void runFourWide (int mode, int numVectors, Lane* lanes, int numSamples) noexcept;

    /** Eight lanes per vector (AVX2, without fused multiply-add); only where avx2Available(). */
    static void runEightWide (int mode, int numVectors, Lane* lanes, int numSamples) noexcept;

    /** The processor and the system run AVX2. */
    static bool avx2Available() noexcept;
};

template <class Ops, int mode, int numVectors>
void TrwVCFLanes::run (Lane* lanes, int numSamples) noexcept
{
    using Vec = typename Ops::Vec;
    using Int = typename Ops::Int;
    constexpr int V = numVectors;
    constexpr int W = Ops::width;

    const Vec half = Ops::set1 (0.5f), cubic = Ops::set1 (0.05f);
    const Vec upper = Ops::set1 (4.0f), lower = Ops::set1 (-4.0f); // the band's limit
    const Int noiseMultiplier = Ops::set1i (1234567), noiseIncrement = Ops::set1i (890123);
    const Int noiseMask = Ops::set1i (static_cast<int> (0x9E7F0000u)), noiseBits = Ops::set1i (0x1E000000);

    Vec f[V], q[V], lo[V], bp[V], hp[V];
    Int noise[V];

    for (int v = 0; v < V; ++v)
    {
        alignas (32) float ff[W], qq[W], ll[W], bb[W], hh[W];
        alignas (32) std::uint32_t nn[W];

        for (int k = 0; k < W; ++k)
        {
            const Lane& l = lanes[W * v + k];
            ff[k] = l.f;
            qq[k] = l.q;
            ll[k] = l.lo;
            bb[k] = l.bp;
            hh[k] = l.hp;
            nn[k] = l.noise;
        }

        f[v] = Ops::load (ff);
        q[v] = Ops::load (qq);
        lo[v] = Ops::load (ll);
        bp[v] = Ops::load (bb);
        hp[v] = Ops::load (hh);
        noise[v] = Ops::loadi (nn);
    }

    // One sample of every lane: two passes on the same input.
    auto step = [&] (int v, Vec x) noexcept
    {
        Vec y = Ops::zero();

        for (int pass = 0; pass < 2; ++pass)
        {
            noise[v] = Ops::addi (Ops::mulLow (noise[v], noiseMultiplier), noiseIncrement);
            const Vec n = Ops::asFloat (Ops::ori (Ops::andi (noise[v], noiseMask), noiseBits));
            const Vec b = bp[v];
            lo[v] = Ops::add (Ops::add (lo[v], Ops::mul (f[v], b)), n);
            hp[v] = Ops::sub (Ops::sub (x, Ops::mul (q[v], b)), lo[v]);
            const Vec c = Ops::mul (Ops::mul (Ops::mul (cubic, b), b), b);
            const Vec nb = Ops::sub (Ops::add (b, Ops::mul (f[v], hp[v])), c);
            // clamp (nb, -4, 4) as std::clamp: a NaN passes through
            bp[v] = Ops::min (upper, Ops::max (lower, nb));

            const Vec picked = mode == 0 ? lo[v] : mode == 1 ? hp[v] : bp[v];
            y = Ops::add (y, Ops::mul (half, picked));
        }

        return y;
    };

    int i = 0;

    for (; i + W <= numSamples; i += W)
    {
        Vec x[V][W];

        for (int v = 0; v < V; ++v)
        {
            for (int k = 0; k < W; ++k)
                x[v][k] = Ops::load (lanes[W * v + k].in + i);

            Ops::transpose (x[v]); // now one vector per sample
        }

        Vec y[V][W];

        for (int k = 0; k < W; ++k)
            for (int v = 0; v < V; ++v)
                y[v][k] = step (v, x[v][k]);

        for (int v = 0; v < V; ++v)
        {
            Ops::transpose (y[v]); // back to one vector per lane

            for (int k = 0; k < W; ++k)
                Ops::store (lanes[W * v + k].out + i, y[v][k]);
        }
    }

    for (; i < numSamples; ++i)
    {
        for (int v = 0; v < V; ++v)
        {
            alignas (32) float in[W], out[W];

            for (int k = 0; k < W; ++k)
                in[k] = lanes[W * v + k].in[i];

            Ops::store (out, step (v, Ops::load (in)));

            for (int k = 0; k < W; ++k)
                lanes[W * v + k].out[i] = out[k];
        }
    }

    for (int v = 0; v < V; ++v)
    {
        alignas (32) float a[W], b[W], c[W];
        alignas (32) std::uint32_t s[W];
        Ops::store (a, lo[v]);
        Ops::store (b, bp[v]);
        Ops::store (c, hp[v]);
        Ops::storei (s, noise[v]);

        for (int k = 0; k < W; ++k)
        {
            auto& l = lanes[W * v + k];
            l.lo = a[k];
            l.bp = b[k];
            l.hp = c[k];
            l.noise = s[k];
        }
    }
}
