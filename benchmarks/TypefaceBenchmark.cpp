// Making one of the editor's faces with our own reader, which loads every
// glyph at once (once per process for each face), against the system's
// engine loading the same characters (JUCE loads them one by one as text
// first needs them).

#include "core/TrueTypeTypeface.h"
#include "tools/ArtPainter.h"

#include <benchmark/benchmark.h>

namespace
{
juce::MemoryBlock fontData (const char* path)
{
    juce::MemoryBlock data;
    content::ArtPainter::getFontPackageFolder().getChildFile (path).loadFileAsData (data);
    return data;
}

void BM_TrueTypeTypefaceCreate (benchmark::State& state, const char* path)
{
    const auto data = fontData (path);

    for (auto _ : state)
        benchmark::DoNotOptimize (corvane::TrueTypeTypeface::create (data.getData(), data.getSize()));
}

void BM_SystemTypefaceLoadsTheSameCharacters (benchmark::State& state, const char* path)
{
    const auto data = fontData (path);
    const auto ours = corvane::TrueTypeTypeface::create (data.getData(), data.getSize());
    const auto& characters = dynamic_cast<corvane::TrueTypeTypeface&> (*ours).getCharacters();

    for (auto _ : state)
    {
        const auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());

        for (const auto c : characters)
        {
            juce::Path outline;
            face->getOutlineForGlyph ((int) c, outline);
            benchmark::DoNotOptimize (outline);
        }
    }
}
} // namespace

BENCHMARK_CAPTURE (BM_TrueTypeTypefaceCreate, Oswald, "oswald/400Regular/Oswald_400Regular.ttf")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_TrueTypeTypefaceCreate, Sintony, "sintony/Sintony_400Regular.ttf")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_SystemTypefaceLoadsTheSameCharacters, Oswald, "oswald/400Regular/Oswald_400Regular.ttf")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_SystemTypefaceLoadsTheSameCharacters, Sintony, "sintony/Sintony_400Regular.ttf")->Unit (benchmark::kMillisecond);
