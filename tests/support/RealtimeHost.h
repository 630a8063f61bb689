#pragma once

#include "tests/support/Sanitizers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#if ! JUCE_WINDOWS
 #include <sys/resource.h>
#endif

#if JUCE_LINUX
 #include "tests/support/PageFaultSampler.h"
#endif

namespace lyrntest
{
/** The calling thread's CPU time, in milliseconds. */
inline double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

/** The page faults the calling thread has taken (Linux; Windows counts them
    per process only, so 0 there). */
inline long threadPageFaults()
{
   #if JUCE_WINDOWS
    return 0;
   #else
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
   #endif
}

#if ! JUCE_WINDOWS
/** The page faults of the children that have ended and been waited for. */
inline long childrensPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
#endif

/** Host automation of one parameter, as the plug-in clients deliver it on the
    audio thread before a block. */
inline void automate (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.setValue (value);
    parameter.sendValueChangedMessageToListeners (value);
}

/** A host's audio thread: 128-sample blocks at 48 kHz in real time on a thread of
    its own, with overlapping chords, pitch bend and host automation of two
    parameters a block (delivered before the block, as the plug-in clients do).
    Records each callback's CPU time and page faults, the automation included;
    on Linux it also samples each fault's address, to tell whose memory it lay
    in (classify).

        lyrntest::RealtimeHost host (processor, 600);
        ... lyrntest::pumpUntil ([&] { return host.blocksDone() >= 200; }, 60000) ...
        host.join();
        const auto after = host.figures (200, 100);
*/
class RealtimeHost
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 128;
    static constexpr double blockMs = 1000.0 * blockSize / rate;

    /** Starts the thread; the processor must have been prepared for rate and blockSize. */
    RealtimeHost (juce::AudioProcessor& processorToPlay, int numBlocks)
        : processor (processorToPlay), faults ((size_t) numBlocks), cpuMs ((size_t) numBlocks),
          thread ([this] { run(); })
    {
    }

    ~RealtimeHost() { join(); }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    int blocksDone() const noexcept { return done.load(); }

    /** Ends the run after the block under way: numBlocks is then a capacity,
        for a test that waits for an event of unknown length. */
    void stop() noexcept { stopping = true; }
    int numBlocks() const noexcept  { return (int) faults.size(); }

    struct Figures
    {
        long faults = 0;
        double worstMs = 0.0;
        int over = 0; // callbacks that took more CPU than their block lasts
    };

    /** The callbacks numbered first .. first + count - 1 (after join). */
    Figures figures (int first, int count) const
    {
        Figures f;

        for (int n = std::max (0, first); n < std::min (numBlocks(), first + count); ++n)
        {
            f.faults += faults[(size_t) n];
            f.worstMs = std::max (f.worstMs, cpuMs[(size_t) n]);
            f.over += cpuMs[(size_t) n] > blockMs ? 1 : 0;
        }

        return f;
    }

   #if JUCE_LINUX
    /** Whether each fault's address was sampled (else why not). */
    bool faultsSampled() const noexcept               { return sampledFaults; }
    const std::string& whyNotSampled() const noexcept { return notSampled; }

    /** Faults the sampler had no room for. */
    long faultsNotSampled() const noexcept            { return lostSamples; }

    struct Owners
    {
        long host = 0, plugin = 0, juce = 0, system = 0;
        std::vector<std::string> pluginFaults; // described, for a failure message
    };

    /** The sampled faults of callbacks first .. first + count - 1 by whose
        memory they lay in (after join, while the plug-in still lives). */
    Owners classify (int first, int count) const
    {
        const lyrntest::FaultOwners owners (hostRanges);
        Owners o;

        for (const auto& [callback, fault] : sampled)
        {
            if (callback < first || callback >= first + count)
                continue;

            switch (owners.ownerOf (fault))
            {
                case FaultOwner::host:   ++o.host; break;
                case FaultOwner::juce:   ++o.juce; break;
                case FaultOwner::system: ++o.system; break;
                case FaultOwner::plugin: ++o.plugin; o.pluginFaults.push_back (owners.describe (fault)); break;
            }
        }

        return o;
    }

    /** Every sampled fault of those callbacks, described (after join). */
    std::vector<std::string> describe (int first, int count) const
    {
        const lyrntest::FaultOwners owners (hostRanges);
        std::vector<std::string> lines;

        for (const auto& [callback, fault] : sampled)
            if (callback >= first && callback < first + count)
                lines.push_back ("callback " + std::to_string (callback) + ": " + owners.describe (fault));

        return lines;
    }
   #endif

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::Random random (11);
        auto& params = processor.getParameters();
        auto due = juce::Time::getMillisecondCounterHiRes();

       #if JUCE_LINUX
        // The host's own memory: this thread's stack and thread block, and its buffers.
        int onStack = 0;
        hostRanges.push_back (lyrntest::FaultOwners::mappingOf ((std::uint64_t) (std::uintptr_t) &onStack));
        hostRanges.emplace_back ((std::uint64_t) (std::uintptr_t) buffer.getReadPointer (0),
                                 (std::uint64_t) (std::uintptr_t) (buffer.getReadPointer (1) + blockSize));
        hostRanges.emplace_back ((std::uint64_t) (std::uintptr_t) midi.data.begin(),
                                 (std::uint64_t) (std::uintptr_t) (midi.data.begin() + 4096));
        lyrntest::PageFaultSampler sampler;
        sampledFaults = sampler.isAvailable();
        notSampled = sampler.whyUnavailable();
        std::vector<lyrntest::PageFaultSampler::Fault> taken;
       #endif

        for (int n = 0; n < numBlocks() && ! stopping; ++n)
        {
            // As a device would: a block every 2.67 ms.
            due += blockMs;
            while (juce::Time::getMillisecondCounterHiRes() < due)
                std::this_thread::yield();

            // The host's own writes before the callback: its buffers, and the top of
            // its stack, where it calls the plug-in from. What lies there is the
            // host's to keep writable; what the plug-in writes is the plug-in's.
            buffer.clear();
            midi.clear();
            writeHostStack();

            // Chords that overlap, so that most voices sound, steal and release.
            if (n % 8 == 0)
                for (int k = 0; k < 4; ++k)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n / 8 * 5 + k * 7) % 48, (juce::uint8) 100), 3 + k);
            if (n % 8 == 4)
                for (int k = 0; k < 4; ++k)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((n / 8 - 3) * 5 + k * 7 + 240) % 48), 5 + k);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + (n % 64) * 16), 9);

           #if JUCE_LINUX
            sampler.start();
           #endif
            const auto faultsBefore = threadPageFaults();
            const auto cpuBefore = threadCpuMs();

            for (int k = 0; k < 2; ++k)
                automate (*params[(n * 2 + k) % params.size()], random.nextFloat());

            processor.processBlock (buffer, midi);

            const auto cpuAfter = threadCpuMs();
            const auto faultsAfter = threadPageFaults();
           #if JUCE_LINUX
            sampler.stop();
            taken.clear();
            sampler.collect (taken);

            for (const auto& fault : taken)
                sampled.emplace_back (n, fault);

            lostSamples = (long) sampler.lost();
           #endif
            cpuMs[(size_t) n] = cpuAfter - cpuBefore;
            faults[(size_t) n] = faultsAfter - faultsBefore;
            done = n + 1;
        }
    }

    /** Writes the 16 KB of stack below the caller's frame, where its calls into
        the plug-in place their first frames. */
    __attribute__ ((noinline)) static void writeHostStack()
    {
        volatile char frames[16 * 1024];

        for (size_t i = 0; i < sizeof (frames); i += 256)
            frames[i] = 0;
    }

    juce::AudioProcessor& processor;
   #if JUCE_LINUX
    std::vector<std::pair<std::uint64_t, std::uint64_t>> hostRanges;
    std::vector<std::pair<int, lyrntest::PageFaultSampler::Fault>> sampled;
    bool sampledFaults = false;
    std::string notSampled;
    long lostSamples = 0;
   #endif
    std::vector<long> faults;
    std::vector<double> cpuMs;
    std::atomic<int> done { 0 };
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace lyrntest
