// Runs a fuzz target: libFuzzer's entry points, or (without libFuzzer) a small
// driver that mutates the target's seeds for the given number of seconds.

#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace lyrnfuzz
{
void fail (const char* what)
{
    std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}
} // namespace lyrnfuzz

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    lyrnfuzz::setUp();

    // The seeds go into the corpus folder named by LYRN_FUZZ_SEED_DIR before
    // libFuzzer reads it.
    if (auto* dir = std::getenv ("LYRN_FUZZ_SEED_DIR"))
    {
        const juce::File folder (dir);
        folder.createDirectory();
        int i = 0;

        for (auto& s : lyrnfuzz::seeds())
            folder.getChildFile ("seed" + juce::String (i++)).replaceWithData (s.getData(), s.getSize());
    }

    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    lyrnfuzz::fuzzOne (data, size);
    return 0;
}

#ifndef LYRN_LIBFUZZER
int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 20.0;
    LLVMFuzzerInitialize (&argc, &argv);

    const auto inputs = lyrnfuzz::seeds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Random random (1);
    long runs = 0;

    for (auto& s : inputs)
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (s.getData()), s.getSize());

    while (! inputs.empty() && juce::Time::getMillisecondCounterHiRes() - start < seconds * 1000.0)
    {
        auto bytes = inputs[(size_t) random.nextInt ((int) inputs.size())];

        for (int m = 1 + random.nextInt (8); --m >= 0 && bytes.getSize() > 0;)
        {
            auto* p = static_cast<std::uint8_t*> (bytes.getData());
            const auto at = (size_t) random.nextInt ((int) bytes.getSize());

            switch (random.nextInt (4))
            {
                case 0:  p[at] = (std::uint8_t) random.nextInt (256); break;
                case 1:  p[at] ^= (std::uint8_t) (1 << random.nextInt (8)); break;
                case 2:  bytes.setSize (at); break;
                default: p[at & ~(size_t) 3] = 0xff; break;
            }
        }

        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        ++runs;
    }

    std::cout << runs << " inputs\n";
    return 0;
}
#endif
