// Runs a fuzz target: libFuzzer's entry points, or (without libFuzzer) a small
// driver that mutates the target's seeds for the given number of seconds or,
// given files, runs each once, as libFuzzer does (a crash file reproduces).

#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>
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
namespace
{
/** Runs each file once; 2 when one cannot be read (a crash ends the process). */
int runFiles (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        juce::MemoryBlock bytes;

        if (! juce::File::getCurrentWorkingDirectory().getChildFile (path).loadFileAsData (bytes))
        {
            std::cerr << "cannot read " << path << "\n";
            return 2;
        }

        std::cout << "running " << path << " (" << bytes.getSize() << " bytes)" << std::endl;
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    std::cout << "ran " << paths.size() << (paths.size() == 1 ? " input" : " inputs") << "\n";
    return 0;
}
} // namespace

// fuzz_target [seconds]   mutates the seeds for that long (default 20 s)
// fuzz_target file...     runs each file once
int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    // One number that names no file is the seconds; anything else is files.
    const bool timed = arguments.isEmpty()
                       || (arguments.size() == 1 && arguments[0].containsOnly ("0123456789.")
                           && ! juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]).exists());
    const double seconds = arguments.isEmpty() ? 20.0 : arguments[0].getDoubleValue();
    LLVMFuzzerInitialize (&argc, &argv);

    if (! timed)
        return runFiles (arguments);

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
