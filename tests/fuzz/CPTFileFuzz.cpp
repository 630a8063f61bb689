// Fuzzes the archive reader: any bytes must open or fail with its exception,
// and every entry of an archive that opens must read without fault.
// Built for libFuzzer with clang; with other compilers a small driver mutates
// seed archives for the given number of seconds instead.

#include "library/kvlCPTFile.h"
#include "tools/CPTWriter.h"

#include <cstdint>
#include <unistd.h>
#include <cstdlib>
#include <iostream>

namespace
{
juce::File scratchFile()
{
    static const juce::File f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("lyrn-fuzz-" + juce::String ((int) getpid()) + ".cpt2");
    return f;
}

std::vector<juce::MemoryBlock> seeds()
{
    std::vector<juce::MemoryBlock> result;
    for (bool enciphered : { false, true })
    {
        content::CPTWriter w;
        w.addFile ("Bank/One/01_x_C.aif", juce::MemoryBlock (5000, true));
        w.addFile ("Bank/One/02_x_D.wav", juce::MemoryBlock (40, true));
        result.push_back (w.build (enciphered, 77));
    }
    return result;
}

void runOne (const std::uint8_t* data, size_t size)
{
    const auto file = scratchFile();
    file.replaceWithData (data, size);

    try
    {
        corvane::kvl::CPTFile archive (file.getFullPathName());
        juce::StringArray info;
        archive.getInfo (info);

        for (auto& e : archive.getEntries())
        {
            juce::StringArray children;
            archive.listDirectory (e.name, children);
            archive.loadEntry (e.name);
        }
    }
    catch (const corvane::kvl::Exception&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Seeds go to the corpus folder named by LYRN_FUZZ_SEED_DIR before fuzzing starts.
    if (auto* dir = std::getenv ("LYRN_FUZZ_SEED_DIR"))
    {
        const juce::File folder (dir);
        folder.createDirectory();
        int i = 0;
        for (auto& s : seeds())
            folder.getChildFile ("seed" + juce::String (i++) + ".cpt2").replaceWithData (s.getData(), s.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    runOne (data, size);
    return 0;
}

#ifndef LYRN_LIBFUZZER
int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 20.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto inputs = seeds();
    juce::Random random (1);
    long runs = 0;

    while (juce::Time::getMillisecondCounterHiRes() - start < seconds * 1000.0)
    {
        auto bytes = inputs[(size_t) random.nextInt ((int) inputs.size())];
        auto* p = static_cast<std::uint8_t*> (bytes.getData());

        for (int m = 1 + random.nextInt (8); --m >= 0;)
        {
            const auto at = (size_t) random.nextInt ((int) bytes.getSize());
            switch (random.nextInt (4))
            {
                case 0: p[at] = (std::uint8_t) random.nextInt (256); break;
                case 1: p[at] ^= (std::uint8_t) (1 << random.nextInt (8)); break;
                case 2: bytes.setSize (at); p = static_cast<std::uint8_t*> (bytes.getData()); break;
                default: p[(at & ~(size_t) 3) % bytes.getSize()] = 0xff; break;
            }
            if (bytes.getSize() == 0)
                break;
        }

        runOne (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        ++runs;
    }

    scratchFile().deleteFile();
    std::cout << runs << " inputs\n";
    return 0;
}
#endif
