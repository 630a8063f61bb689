#pragma once

/** Filter 2 run side by side, one filter per vector lane, for OB_Filters::processMany.

    The recursion is written once, over an instruction set's vector operations (Ops), so
    that every instruction set runs each lane through the same operations in the same
    order as one filter alone (no fused multiply-add): the same bits. Where lanes take
    different branches, both sides run and each lane keeps its own.

    The group is filled and emptied by plain code; run only does vector arithmetic. Each
    file that instantiates run gives it Ops of its own in an unnamed namespace, and nothing
    here calls an inline function of another header: a file built for a wider instruction
    set then lends no function to the rest of the program. */
struct OB_FiltersLanes
{
    static constexpr int maxSamples = 64; // a voice's block
    static constexpr int maxLanes = 16;

    /** One group's lanes, arranged as the vectors read them: each row holds one value per
        lane, vector v reading lanes v x width onwards. */
    struct Group
    {
        // Constant for the call
        alignas (32) double target[maxLanes], tracking[maxLanes], res[maxLanes], maxCutoff[maxLanes],
            prewarp[maxLanes], hpWeight[maxLanes], lpWeight[maxLanes];
        alignas (32) double bandMask[maxLanes]; // all bits set for a band-pass lane
        bool glideHeld[maxLanes];               // the glide's next step gives the same bits
        double dampingOffset, dampingSpan, cutoffMinimum, cutoffSpan;

        // State, read and written back
        alignas (32) double s[maxLanes], z1[maxLanes], z2[maxLanes], previous[maxLanes];

        // Per sample: the input, the modulation's cents ratio, and the output
        alignas (32) double input[maxSamples][maxLanes];
        alignas (32) double ratio[maxSamples][maxLanes];
        alignas (32) double result[maxSamples][maxLanes];
    };

    /** The group's first numVectors x Ops::width lanes over numSamples (at most maxSamples).
        paired: two vectors whose lanes match one to one in everything but the signal (the
        constants, the glide and the modulation: a voice's two channels), so the cutoff
        coefficients are worked out for the first vector alone and shared; only the first
        vector's ratio rows are read. */
    template <class Ops, int numVectors, bool paired = false>
    static void run (Group& group, int numSamples) noexcept;

    /** Two lanes per vector (SSE2, the x86-64 baseline). paired needs numVectors 2. */
    static void runTwoWide (Group& group, int numVectors, bool paired, int numSamples) noexcept;

    /** Four lanes per vector (AVX, without fused multiply-add); only where avxAvailable(). */
    static void runFourWide (Group& group, int numVectors, bool paired, int numSamples) noexcept;

    /** Eight lanes per vector (AVX-512, without fused multiply-add); only where avx512Available(). */
    static void runEightWide (Group& group, int numVectors, bool paired, int numSamples) noexcept;

    /** rows[i][lane] = arrays[lane][i] in double, and back in float: the group's fill and
        empty, four lanes (a multiple of four) by four samples at a time. AVX, only where
        avxAvailable(); the same bits as plain conversions. */
    static void fillRowsAvx (double (*rows)[maxLanes], const float* const* arrays, int lanes, int numSamples) noexcept;
    static void emptyRowsAvx (const double (*rows)[maxLanes], float* const* arrays, int lanes, int numSamples) noexcept;

    /** The processor and the system run AVX. */
    static bool avxAvailable() noexcept;

    /** The processor and the system run AVX-512 (F and DQ). */
    static bool avx512Available() noexcept;
};

template <class Ops, int numVectors, bool paired>
void OB_FiltersLanes::run (Group& group, int numSamples) noexcept
{
    static_assert (! paired || numVectors == 2);
    using Vec = typename Ops::Vec;
    constexpr int V = numVectors;
    constexpr int C = paired ? 1 : V; // the vectors whose coefficients are worked out
    // the vector whose coefficients vector v uses
    constexpr auto cf = [] (int v) constexpr { return paired ? 0 : v; };
    constexpr int W = Ops::width;
    constexpr int allBits = (1 << W) - 1;

    const Vec one = Ops::set1 (1.0), zero = Ops::set1 (0.0), half = Ops::set1 (0.5), two = Ops::set1 (2.0);
    const Vec glideNew = Ops::set1 (static_cast<double> (0.01f)), glideOld = Ops::set1 (static_cast<double> (0.99f));
    const Vec allLanes = Ops::allOnes(), negativeZero = Ops::set1 (-0.0);
    const Vec span = Ops::set1 (group.cutoffSpan), minimum = Ops::set1 (group.cutoffMinimum);
    const Vec dampSpan = Ops::set1 (group.dampingSpan), dampOffset = Ops::set1 (group.dampingOffset);
    const Vec lowest = Ops::set1 (20.0), highest = Ops::set1 (20000.0);

    auto select = [] (Vec mask, Vec a, Vec b) noexcept // mask ? a : b
    {
        return Ops::bitOr (Ops::bitAnd (mask, a), Ops::bitAndNot (mask, b));
    };

    // NaN -> 20, else min (hz, 20000) as std::min takes it
    auto clampCutoff = [&] (Vec hz) noexcept
    {
        return select (Ops::greaterOrEqual (hz, lowest), Ops::min (highest, hz), lowest);
    };

    Vec target[V], tracking[V], res[V], maxCutoff[V], prewarp[V], hpWeight[V], lpWeight[V], bandMask[V];
    Vec s[V], z1[V], z2[V], previous[V];
    Vec lastCutoff[V], lastGlide[V], inverseDamping[V], g[V], h[V], k[V], folded[V];
    Vec m11[V], m12[V], m21[V], m22[V], bx1[V], bx2[V], bp1[V], bp2[V], cy1[V], cy2[V], dx[V], dp[V];

    // A glide that has settled holds for the whole call: its cutoff then follows the
    // modulation alone, worked out here ahead of the recursion.
    bool glideHeld[V];
    Vec scHeld[V];

    for (int v = 0; v < V; ++v)
    {
        const int first = v * W;
        target[v] = Ops::load (group.target + first);
        tracking[v] = Ops::load (group.tracking + first);
        res[v] = Ops::load (group.res + first);
        maxCutoff[v] = Ops::load (group.maxCutoff + first);
        prewarp[v] = Ops::load (group.prewarp + first);
        hpWeight[v] = Ops::load (group.hpWeight + first);
        lpWeight[v] = Ops::load (group.lpWeight + first);
        bandMask[v] = Ops::load (group.bandMask + first);
        s[v] = Ops::load (group.s + first);
        z1[v] = Ops::load (group.z1 + first);
        z2[v] = Ops::load (group.z2 + first);
        previous[v] = Ops::load (group.previous + first);
        lastCutoff[v] = lastGlide[v] = Ops::set1 (-1.0);
        inverseDamping[v] = g[v] = h[v] = k[v] = folded[v] = zero;
        m11[v] = m12[v] = m21[v] = m22[v] = bx1[v] = bx2[v] = bp1[v] = bp2[v] = cy1[v] = cy2[v] = dx[v] = dp[v] = zero;

        glideHeld[v] = false;
        scHeld[v] = zero;

        if (v >= C)
            continue; // paired: the glide is the first vector's

        glideHeld[v] = true;

        for (int lane = first; lane < first + W; ++lane)
            glideHeld[v] = glideHeld[v] && group.glideHeld[lane];

        scHeld[v] = Ops::min (one, Ops::max (zero, s[v]));

        if (glideHeld[v]) // ratio becomes the cutoff itself
        {
            const Vec hz = clampCutoff (Ops::mul (Ops::add (Ops::mul (span, scHeld[v]), minimum), tracking[v]));

            for (int i = 0; i < numSamples; ++i)
                Ops::store (group.ratio[i] + first, Ops::min (maxCutoff[v], clampCutoff (Ops::mul (hz, Ops::load (group.ratio[i] + first)))));
        }
    }

    // Where every vector's glide holds (and is a number), a stretch in which all lanes'
    // cutoffs hold and their folded steps are ready runs in a loop of its own: the same step
    // as below, without the per-sample checks.
    bool stretches = true;

    for (int v = 0; v < C; ++v)
        stretches = stretches && glideHeld[v] && Ops::mask (Ops::notEqual (scHeld[v], scHeld[v])) == 0;

    for (int i = 0; i < numSamples; ++i)
    {
        if (stretches && i > 0)
        {
            bool ready = true;

            for (int v = 0; v < C; ++v)
                ready = ready && Ops::mask (folded[v]) == allBits;

            auto holds = [&] (int j) noexcept
            {
                int changed = 0;

                for (int v = 0; v < C; ++v)
                    changed |= Ops::mask (Ops::notEqual (Ops::load (group.ratio[j] + v * W), lastCutoff[v]));

                return changed == 0;
            };

            if (ready)
            {
                for (; i < numSamples && holds (i); ++i)
                {
                    for (int v = 0; v < V; ++v)
                    {
                        const int u = cf (v);
                        const Vec x = Ops::load (group.input[i] + v * W);
                        Ops::store (group.result[i] + v * W,
                                    Ops::add (Ops::add (Ops::add (Ops::mul (cy1[u], z1[v]), Ops::mul (cy2[u], z2[v])), Ops::mul (dx[u], x)),
                                              Ops::mul (dp[u], previous[v])));
                        const Vec n1 = Ops::add (Ops::add (Ops::add (Ops::mul (m11[u], z1[v]), Ops::mul (m12[u], z2[v])), Ops::mul (bx1[u], x)),
                                                 Ops::mul (bp1[u], previous[v]));
                        z2[v] = Ops::add (Ops::add (Ops::add (Ops::mul (m21[u], z1[v]), Ops::mul (m22[u], z2[v])), Ops::mul (bx2[u], x)),
                                          Ops::mul (bp2[u], previous[v]));
                        z1[v] = n1;
                        previous[v] = x;
                    }
                }

                if (i == numSamples)
                    break;
            }
        }

        Vec c[V], sc[V], recompute[V];
        int anyRecompute = 0;

        for (int v = 0; v < C; ++v)
        {
            const Vec ratio = Ops::load (group.ratio[i] + v * W);

            if (glideHeld[v])
            {
                sc[v] = scHeld[v];
                c[v] = ratio;
            }
            else
            {
                s[v] = Ops::add (Ops::mul (glideNew, target[v]), Ops::mul (glideOld, s[v]));
                sc[v] = Ops::min (one, Ops::max (zero, s[v])); // std::clamp (s, 0, 1)
                const Vec hz = clampCutoff (Ops::mul (Ops::add (Ops::mul (span, sc[v]), minimum), tracking[v]));
                c[v] = Ops::min (maxCutoff[v], clampCutoff (Ops::mul (hz, ratio)));
            }

            const Vec glide = Ops::notEqual (sc[v], lastGlide[v]);
            recompute[v] = Ops::bitOr (Ops::notEqual (c[v], lastCutoff[v]), glide);
            anyRecompute |= Ops::mask (recompute[v]);

            if (Ops::mask (glide) != 0)
            {
                const Vec damping = Ops::add (Ops::mul (Ops::mul (res[v], Ops::add (Ops::mul (Ops::set1 (0.7), sc[v]), Ops::set1 (0.3))), dampSpan),
                                              dampOffset);
                inverseDamping[v] = select (glide, Ops::div (one, damping), inverseDamping[v]);
                lastGlide[v] = select (glide, sc[v], lastGlide[v]);
            }
        }

        Vec outR[V], z1R[V], z2R[V];

        for (int v = 0; v < V; ++v)
            outR[v] = z1R[v] = z2R[v] = zero;

        if (anyRecompute != 0)
        {
            for (int v = 0; v < C; ++v)
            {
                const Vec r = recompute[v];
                lastCutoff[v] = select (r, c[v], lastCutoff[v]);
                folded[v] = Ops::bitAndNot (r, folded[v]);

                // OB_Filters::prewarpTanParts (prewarp c)
                const Vec y = Ops::mul (half, Ops::mul (prewarp[v], c[v]));
                const Vec y2 = Ops::mul (y, y);
                const Vec p = Ops::mul (y, Ops::add (Ops::set1 (135135.0),
                                                     Ops::mul (y2, Ops::add (Ops::set1 (-17325.0), Ops::mul (y2, Ops::sub (Ops::set1 (378.0), y2))))));
                const Vec q = Ops::add (Ops::set1 (135135.0),
                                        Ops::mul (y2, Ops::add (Ops::set1 (-62370.0),
                                                                Ops::mul (y2, Ops::sub (Ops::set1 (3150.0), Ops::mul (Ops::set1 (28.0), y2))))));
                const Vec tn = Ops::mul (Ops::mul (two, p), q);
                const Vec td = Ops::sub (Ops::mul (q, q), Ops::mul (p, p));

                const Vec e = Ops::add (Ops::add (Ops::mul (Ops::mul (inverseDamping[v], tn), td), Ops::mul (tn, tn)), Ops::mul (td, td));
                const Vec inv = Ops::div (one, Ops::mul (td, e));
                g[v] = select (r, Ops::mul (Ops::mul (tn, e), inv), g[v]);
                h[v] = select (r, Ops::mul (Ops::mul (Ops::mul (td, td), td), inv), h[v]);
                k[v] = select (r, Ops::add (inverseDamping[v], g[v]), k[v]);
            }

            for (int v = 0; v < V; ++v)
            {
                const int u = cf (v);
                const Vec x = Ops::load (group.input[i] + v * W);
                const Vec g2 = Ops::mul (two, g[u]);
                const Vec xa = Ops::mul (half, Ops::add (x, previous[v]));
                Vec hp = Ops::mul (Ops::sub (Ops::sub (xa, Ops::mul (k[u], z1[v])), z2[v]), h[u]);
                Vec bp = Ops::add (Ops::mul (g[u], hp), z1[v]);
                Vec a1 = Ops::add (Ops::mul (g2, hp), z1[v]);
                Vec a2 = Ops::add (Ops::mul (g2, bp), z2[v]);

                hp = Ops::mul (Ops::sub (Ops::sub (x, Ops::mul (k[u], a1)), a2), h[u]);
                bp = Ops::add (Ops::mul (g[u], hp), a1);
                a1 = Ops::add (Ops::mul (g2, hp), a1);
                const Vec lp = Ops::add (Ops::mul (g[u], bp), a2);
                a2 = Ops::add (Ops::mul (g2, bp), a2);

                outR[v] = select (bandMask[v], bp, Ops::add (Ops::mul (hpWeight[v], hp), Ops::mul (lpWeight[v], lp)));
                z1R[v] = a1;
                z2R[v] = a2;
            }
        }

        for (int v = 0; v < V; ++v)
        {
            const int u = cf (v);
            const Vec steady = Ops::bitXor (recompute[u], allLanes);
            const Vec x = Ops::load (group.input[i] + v * W);
            double* const result = group.result[i] + v * W;

            if (Ops::mask (steady) == 0)
            {
                Ops::store (result, outR[v]);
                z1[v] = z1R[v];
                z2[v] = z2R[v];
                previous[v] = x;
                continue;
            }

            const Vec fold = Ops::bitAndNot (folded[u], steady);

            if (Ops::mask (fold) != 0)
            {
                // one pass: state' = P state + q u; its outputs as rows over (z1, z2) plus u
                const Vec gh = Ops::mul (g[u], h[u]);
                const Vec bz1 = Ops::sub (one, Ops::mul (gh, k[u]));
                const Vec g2 = Ops::mul (two, g[u]);
                const Vec p11 = Ops::sub (Ops::mul (two, bz1), one), p12 = Ops::mul (Ops::set1 (-2.0), gh);
                const Vec p21 = Ops::mul (g2, bz1), p22 = Ops::sub (one, Ops::mul (g2, gh));
                const Vec q1 = Ops::mul (two, gh), q2 = Ops::mul (g2, gh);

                const Vec minusH = Ops::bitXor (h[u], negativeZero);
                const Vec o1 = select (bandMask[u], bz1, Ops::add (Ops::mul (hpWeight[u], Ops::mul (minusH, k[u])),
                                                                   Ops::mul (lpWeight[u], Ops::mul (g[u], bz1))));
                const Vec o2 = select (bandMask[u], Ops::bitXor (gh, negativeZero),
                                       Ops::add (Ops::mul (hpWeight[u], minusH), Ops::mul (lpWeight[u], Ops::sub (one, Ops::mul (g[u], gh)))));
                const Vec ou = select (bandMask[u], gh, Ops::add (Ops::mul (hpWeight[u], h[u]), Ops::mul (lpWeight[u], Ops::mul (g[u], gh))));

                const Vec pq1 = Ops::mul (half, Ops::add (Ops::mul (p11, q1), Ops::mul (p12, q2)));
                const Vec pq2 = Ops::mul (half, Ops::add (Ops::mul (p21, q1), Ops::mul (p22, q2)));
                m11[u] = select (fold, Ops::add (Ops::mul (p11, p11), Ops::mul (p12, p21)), m11[u]);
                m12[u] = select (fold, Ops::add (Ops::mul (p11, p12), Ops::mul (p12, p22)), m12[u]);
                m21[u] = select (fold, Ops::add (Ops::mul (p21, p11), Ops::mul (p22, p21)), m21[u]);
                m22[u] = select (fold, Ops::add (Ops::mul (p21, p12), Ops::mul (p22, p22)), m22[u]);
                bp1[u] = select (fold, pq1, bp1[u]);
                bp2[u] = select (fold, pq2, bp2[u]);
                bx1[u] = select (fold, Ops::add (pq1, q1), bx1[u]);
                bx2[u] = select (fold, Ops::add (pq2, q2), bx2[u]);
                cy1[u] = select (fold, Ops::add (Ops::mul (o1, p11), Ops::mul (o2, p21)), cy1[u]);
                cy2[u] = select (fold, Ops::add (Ops::mul (o1, p12), Ops::mul (o2, p22)), cy2[u]);
                const Vec dpNew = Ops::mul (half, Ops::add (Ops::mul (o1, q1), Ops::mul (o2, q2)));
                dp[u] = select (fold, dpNew, dp[u]);
                dx[u] = select (fold, Ops::add (dpNew, ou), dx[u]);
                folded[u] = Ops::bitOr (folded[u], fold);
            }

            const Vec outF = Ops::add (Ops::add (Ops::add (Ops::mul (cy1[u], z1[v]), Ops::mul (cy2[u], z2[v])), Ops::mul (dx[u], x)),
                                       Ops::mul (dp[u], previous[v]));
            const Vec n1 = Ops::add (Ops::add (Ops::add (Ops::mul (m11[u], z1[v]), Ops::mul (m12[u], z2[v])), Ops::mul (bx1[u], x)),
                                     Ops::mul (bp1[u], previous[v]));
            const Vec n2 = Ops::add (Ops::add (Ops::add (Ops::mul (m21[u], z1[v]), Ops::mul (m22[u], z2[v])), Ops::mul (bx2[u], x)),
                                     Ops::mul (bp2[u], previous[v]));

            if (anyRecompute != 0)
            {
                Ops::store (result, select (steady, outF, outR[v]));
                z1[v] = select (steady, n1, z1R[v]);
                z2[v] = select (steady, n2, z2R[v]);
            }
            else
            {
                Ops::store (result, outF);
                z1[v] = n1;
                z2[v] = n2;
            }

            previous[v] = x;
        }
    }

    for (int v = 0; v < V; ++v)
    {
        Ops::store (group.s + v * W, s[cf (v)]);
        Ops::store (group.z1 + v * W, z1[v]);
        Ops::store (group.z2 + v * W, z2[v]);
        Ops::store (group.previous + v * W, previous[v]);
    }
}
