// The editor never blocks the audio thread. An audio thread renders 128-sample
// blocks at 48 kHz in real time, with notes, learned controllers, program
// changes and host automation delivered before each block, while the message
// thread works the open editor: link-mode drags, a size sweep, the keyboard,
// bank loads, learning from a controller stream, reopening the editor. The
// same MIDI runs first without an editor. In neither run does the callback
// allocate, touch a file or take a lock other than the layers' note locks and
// JUCE's parameter-listener locks; the automation delivery is counted apart,
// and the editor's listeners add nothing to it.
// The callbacks' CPU times are reported as figures, not asserted: a loaded
// machine decides them (the benchmarks measure the callback). Each run lasts
// its blocks and, with the editor, at least minimumSteps of the message
// thread's work, however slowly either comes.
// LYRN_EDITOR_LOAD_SECONDS sets each run's length (default 6: CI's share).

#include "tests/gui/support/EditorStates.h"
#include "tests/gui/support/GuiContainer.h"
#include "tests/support/GeneratedBanks.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ParameterDeliveryLocks.h"
#include "tests/support/RealtimeHost.h"
#include "tests/support/RealtimeCheck.h"

#include "core/GuiAssetSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;
constexpr double blockMs = 1000.0 * blockSize / rate;
// Eight rounds of the editor's work: the editor reopened, a controller learnt
// and checked in a later round.
constexpr int minimumSteps = 64;

struct Counts
{
    std::size_t allocations = 0, locks = 0, files = 0;

    Counts operator- (const Counts& o) const { return { allocations - o.allocations, locks - o.locks, files - o.files }; }
    Counts& operator+= (const Counts& o) { allocations += o.allocations; locks += o.locks; files += o.files; return *this; }
};

Counts countsOf (const lyrntest::RealtimeCheck& check) { return { check.allocations(), check.locks(), check.fileAccesses() }; }

struct RunResult
{
    Counts callback, delivery;
    std::vector<double> cpuMs;
    const void* lastLock = nullptr;
};

/** The audio thread's part: real-time blocks until `running` ends. */
class AudioThread
{
public:
    AudioThread (Lyrn2AudioProcessor& p, std::atomic<bool>& learnStream) : processor (p), streaming (learnStream)
    {
        excused = lyrntest::parameterDeliveryLocks (processor);
        for (int layer = 0; layer < 2; ++layer)
        {
            excused.push_back (&processor.getLayerSynthesiser (layer).getLock());
            excused.push_back (&processor.getLayerSynthesiser (layer).getStealLock());
        }
    }

    RunResult run (double seconds)
    {
        RunResult result;
        blocksDone = 0;
        result.cpuMs.reserve ((size_t) (seconds * rate / blockSize) + 16);
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            juce::Random random (7);
            auto& params = processor.getParameters();
            const auto blocks = (int) (seconds * rate / blockSize);

            lyrntest::RealtimeCheck check;
            for (const auto* lock : excused)
                check.excuseLock (lock);
            check.pause();

            auto due = juce::Time::getMillisecondCounterHiRes();

            for (int n = 0; n < blocks || ! workDone; ++n)
            {
                // As a device would: a block every 2.67 ms.
                due += blockMs;
                while (juce::Time::getMillisecondCounterHiRes() < due)
                    std::this_thread::yield();

                midi.clear();
                if (n % 16 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 16) % 24, (juce::uint8) 100), 3);
                if (n % 16 == 8)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (n / 16) % 24), 5);
                if (n % 4 == 0)
                {
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, random.nextInt (128)), 7); // learned
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, random.nextInt (128)), 9); // learned
                }
                if (streaming)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 30, n % 128), 11);
                if (n % 500 == 250)
                    midi.addEvent (juce::MidiMessage::programChange (1, (n / 500) % 4), 13);

                // Host automation, delivered before the block as the plug-in clients do.
                auto before = countsOf (check);
                check.resume();
                for (int k = 0; k < 2; ++k)
                    lyrntest::automate (*params[(n * 2 + k) % params.size()], random.nextFloat());
                check.pause();
                result.delivery += countsOf (check) - before;

                before = countsOf (check);
                check.resume();
                const auto start = lyrntest::threadCpuMs();
                processor.processBlock (buffer, midi);
                const auto took = lyrntest::threadCpuMs() - start;
                check.pause();
                result.callback += countsOf (check) - before;
                result.cpuMs.push_back (took);

                if (countsOf (check).locks != before.locks)
                    result.lastLock = check.lastLock();

                blocksDone = n + 1;
            }
            done = true;
        });

        serveMessagesUntilDone();
        audio.join();
        return result;
    }

    std::atomic<bool> done { false };
    /** The message thread's side has done what the run needs (true without work). */
    std::atomic<bool> workDone { true };
    std::atomic<int> blocksDone { 0 };

    /** The message thread's work between its pumps while the audio runs. */
    std::function<void()> work;

private:
    void serveMessagesUntilDone()
    {
        // The message loop runs meanwhile: the caller's work, timers, repaints.
        while (! done)
        {
            if (work)
                work();
            else
                lyrntest::pumpUntil ([this] { return done.load(); }, 50);
        }
    }


private:
    Lyrn2AudioProcessor& processor;
    std::atomic<bool>& streaming;
    std::vector<const void*> excused;
};

void report (const char* what, const RunResult& r)
{
    auto sorted = r.cpuMs;
    std::sort (sorted.begin(), sorted.end());
    const auto over = std::count_if (sorted.begin(), sorted.end(), [] (double ms) { return ms > blockMs; });
    const auto p999 = sorted.empty() ? 0.0 : sorted[(size_t) ((double) (sorted.size() - 1) * 0.999)];
    std::printf ("[ figures  ] %s: %d callbacks, worst %.3f ms, 99.9th percentile %.3f ms CPU of %.3f ms, %d over; "
                 "in the callback %zu allocations, %zu locks, %zu file accesses; in the automation delivery %zu, %zu, %zu\n",
                 what, (int) sorted.size(), sorted.empty() ? 0.0 : sorted.back(), p999, blockMs, (int) over,
                 r.callback.allocations, r.callback.locks, r.callback.files, r.delivery.allocations, r.delivery.locks, r.delivery.files);
}
} // namespace

TEST (HeavyEditorUnderLoad, TheEditorNeverBlocksTheAudioThread)
{
    const auto seconds = juce::jmax (1.0, juce::String (std::getenv ("LYRN_EDITOR_LOAD_SECONDS")).getDoubleValue() > 0
                                              ? juce::String (std::getenv ("LYRN_EDITOR_LOAD_SECONDS")).getDoubleValue() : 6.0);
    lyrntest::GeneratedBanks::install();
    GuiAssetSource assets (lyrntest::GuiContainer::file().getFullPathName());
    GuiAssetSource::ScopedInstance scopedAssets (assets);
    Lyrn2AudioProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    auto& cc = processor.getMidiCCManager();
    for (auto [id, controller] : { std::pair { "LayerATune", 20 }, std::pair { "MasterGain", 21 } })
    {
        cc.setLearnTarget (id);
        cc.learnController (controller);
    }

    std::atomic<bool> streaming { false };
    AudioThread audio (processor, streaming);

    // Without an editor first.
    auto alone = audio.run (seconds * 0.4);
    audio.done = false;

    // Then with one, in a window when there is a display.
    auto editor = std::make_unique<Lyrn2AudioProcessorEditor> (processor);
    const bool windowed = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    const auto show = [&]
    {
        if (windowed)
            editor->addToDesktop (0);
        editor->setVisible (true);
    };
    show();

    using lyrntest::EditorStates;
    auto& settings = processor.getPerInstanceSettings();
    int step = 0, reopened = 0, learned = 0;
    audio.workDone = false;
    audio.work = [&]
    {
        if (step >= minimumSteps)
            audio.workDone = true;

        switch (step++ % 8)
        {
            case 0: // a link-mode drag on the cutoff
                settings.setProperty ("EDIT_MODE", 2, nullptr);
                EditorStates::clickAt (*editor, EditorStates::boxCentre ("Filter.Cutoff"), { 0.0f, (step % 16 < 8) ? -20.0f : 20.0f });
                break;
            case 1: // the size, swept
            {
                const int w = 600 + (step * 37) % 960;
                editor->setSize (w, juce::roundToInt (w * editor->getNaturalHeight() / editor->getNaturalWidth()));
                break;
            }
            case 2: // the keyboard
                EditorStates::clickAt (*editor, EditorStates::boxCentre ("Gui.Keyboard") + juce::Point<int> ((step * 53) % 800 - 400, 100));
                break;
            case 3: // a bank load
                processor.getBankManager().stepBank (step % 2, 1);
                break;
            case 4: // learning from a controller stream
                cc.setLearnTarget ("LayerAPan");
                cc.setLearning (true);
                streaming = true;
                learned += cc.getControllerFor ("LayerAPan") == 30 ? 1 : 0;
                {
                    // The stream reaches the audio thread before learning ends.
                    const auto from = audio.blocksDone.load();
                    lyrntest::pumpUntil ([&] { return audio.blocksDone.load() >= from + 2 || audio.done.load(); }, 60000);
                }
                break;
            case 5:
                streaming = false;
                cc.setLearning (false);
                settings.setProperty ("EDIT_MODE", step % 2, nullptr);
                break;
            case 6: // the editor closed and opened again, now and then
                if ((step / 8) % 8 == 0)
                {
                    editor.reset();
                    editor = std::make_unique<Lyrn2AudioProcessorEditor> (processor);
                    show();
                    ++reopened;
                }
                break;
            default: break;
        }
        lyrntest::pumpUntil ([&] { return audio.done.load(); }, 10);
    };
    auto withEditor = audio.run (seconds);
    audio.work = nullptr;
    editor.reset();
    processor.releaseResources();

    report ("without the editor", alone);
    report ("with the editor", withEditor);
    std::printf ("[ figures  ] %d message-thread steps, the editor reopened %d times\n", step, reopened);

    for (auto* r : { &alone, &withEditor })
    {
        SCOPED_TRACE (r == &alone ? "without the editor" : "with the editor");
        EXPECT_EQ (r->callback.allocations, 0u);
        EXPECT_EQ (r->callback.files, 0u);
        EXPECT_EQ (r->callback.locks, 0u) << "last lock " << r->lastLock;
    }

    // The automation delivery runs the editor's parameter listeners on the
    // audio thread: they only store, as without an editor.
    EXPECT_LE (withEditor.delivery.allocations, alone.delivery.allocations);
    EXPECT_LE (withEditor.delivery.locks, alone.delivery.locks);
    EXPECT_LE (withEditor.delivery.files, alone.delivery.files);

    EXPECT_GE (step, minimumSteps);
    EXPECT_GT (reopened, 0);
    EXPECT_GT (learned, 0) << "the controller stream was never learned";
}
