// Headless host: loads a built plug-in, prints what it publishes, plays a
// MIDI file or a short phrase through it and writes the result as WAV.

#include "core/Lyrn2AudioProcessor.h"
#include "tools/PluginHost.h"
#include "tools/SampleFiles.h"
#include "tools/HostProcess.h"

#include <atomic>
#include <iostream>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>


namespace
{
using namespace lyrnhost;

const char* const usageText =
    "usage: lyrn-host <plug-in> [options]   load a built plug-in: a .vst3 bundle or a VST2 .so\n"
    "       lyrn-host --engine [options]    play the instrument built into this tool\n"
    "options:\n"
    "  --info            print the plug-in's identity, buses and parameters, then stop\n"
    "  --editor          open the plug-in's editor in a window (needs an X display) instead of\n"
    "                    rendering; prints each size it takes, \"painted\" once it has drawn at\n"
    "                    it, each parameter change and gesture the host hears and, when the\n"
    "                    window is closed, the instance's per-instance settings\n"
    "  --reopen          with --editor: build, draw and close the editor once before the one\n"
    "                    shown, so that the times printed for both compare a cold and a warm open\n"
    "  --size WxH        with --editor: resize the editor to this size once it is shown, as a\n"
    "                    host does\n"
    "  --measure         with --editor: once it has painted and settled (5 s), print the\n"
    "                    process's CPU while the editor idles (20 s) and each thread's share\n"
    "                    (\"main\": the host's loop, which also runs the plug-in's window), its\n"
    "                    resident memory, the message thread's CPU for each of 20 resize steps\n"
    "                    of 1 % at that size (until the loop is idle, and until the step's first\n"
    "                    frame; the host window's own painting left out and printed apart)\n"
    "                    and for each of 20 changes of a knob's parameter by the host,\n"
    "                    the resident memory when the editor has closed and 10 s later, and the\n"
    "                    process's CPU and each thread's share over the next 20 s; then stop\n"
    "  --state file      before anything else, give the plug-in this host state chunk (the bytes a\n"
    "                    host stores for an instance, as JUCE's hosting classes write them)\n"
    "  --midi file.mid   play this standard MIDI file (all tracks) in place of the built-in phrase\n"
    "  --out file.wav    write the render here as 24-bit WAV (default: lyrn-demo.wav in the\n"
    "                    working folder)\n"
    "  --seconds s       render exactly s seconds (default: to the last event, then on until\n"
    "                    the output stays below -90 dBFS for 0.5 s, at most 10 s more)\n"
    "  --rate hz         sample rate (default 48000)\n"
    "  --block n         host block size (default 512)\n"
    "  --mono            ask for a mono output\n"
    "  --settle s        seconds to let a loaded plug-in read its sample banks before it plays\n"
    "                    (default 1; it loads them in the background, as in a host)\n"
    "  --samples folder  with --engine: the folder's .aif/.wav files, in name order from root\n"
    "                    note 48, go to both layers (default: generated tones); the first plays\n"
    "                    at its own pitch on MIDI note 36 while \"KeyboardMIDIRange\" is 0\n"
    "  --help            print this text\n";

/** The plug-in's editor in a desktop window that follows the editor's size;
    closing it ends the message loop. Once the window shows (and after each
    resize) it prints "painted" when the message loop has gone idle, so
    that the plug-in's own window, served by the same loop, has drawn. */
/** Each thread's share of one core between two snapshots, largest first: the
    main thread (the host's message loop, which also serves the plug-in's
    window while it is open) apart from the plug-in's and JUCE's threads. */
juce::String describeThreadShares (const std::map<int, std::pair<juce::String, double>>& before, double wallMs)
{
    std::vector<std::pair<double, juce::String>> shares;

    for (const auto& [id, thread] : threadCpuSnapshot())
    {
        const auto found = before.find (id);
        const auto ms = thread.second - (found != before.end() ? found->second.second : 0.0);

        if (ms > 0.0)
            shares.emplace_back (100.0 * ms / wallMs, id == mainThreadId() ? juce::String ("main") : thread.first);
    }

    std::sort (shares.begin(), shares.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    juce::StringArray parts;

    for (const auto& [share, name] : shares)
        parts.add (name + " " + juce::String (share, 2) + " %");

    return parts.isEmpty() ? juce::String ("none") : parts.joinIntoString (", ");
}

/** The host window's look: JUCE's own, with its repaints timed. The host's
    window paints under the plug-in's embedded window at every new size (JUCE's
    embedding component fills it); a real host's painting is not the plug-in's
    cost, so a resize step's figures leave it out. A repaint is timed from the
    host window's display refresh that starts it, so the clearing of the
    window's image that JUCE does before drawing counts as the host's too. */
struct TimedHostLook : juce::LookAndFeel_V4
{
    struct TimedRenderer : juce::LowLevelGraphicsSoftwareRenderer
    {
        TimedRenderer (const juce::Image& image, juce::Point<int> origin, const juce::RectangleList<int>& clip, double& totalToUse, double startToUse)
            : LowLevelGraphicsSoftwareRenderer (image, origin, clip), total (totalToUse), start (startToUse) {}

        ~TimedRenderer() override { total += threadCpuMilliseconds() - start; }

        double& total;
        const double start;
    };

    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& clip) override
    {
        // JUCE repaints a window only from its display refresh, right after telling its listeners.
        const auto start = refreshStarted >= 0.0 ? std::exchange (refreshStarted, -1.0) : threadCpuMilliseconds();
        return std::make_unique<TimedRenderer> (image, origin, clip, paintMilliseconds, start);
    }

    // The host window's display refresh, before it repaints what is pending.
    void refreshStarting() { refreshStarted = threadCpuMilliseconds(); }

    double paintMilliseconds = 0.0;
    double refreshStarted = -1.0;
};

class EditorWindow : public juce::DocumentWindow,
                     private juce::ComponentListener,
                     private juce::Timer
{
public:
    EditorWindow (juce::AudioProcessorEditor& editorToShow, juce::Point<int> size)
        : DocumentWindow ("Lyrn IV", juce::Colours::black, closeButton), editor (editorToShow), requestedSize (size)
    {
        setLookAndFeel (&hostLook);
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setResizable (editor.isResizable(), false);
        editor.addComponentListener (this);
        setTopLeftPosition (40, 40);
        setVisible (true);
        editor.grabKeyboardFocus();
        report();
        startTimer (idleTicks);
    }

    ~EditorWindow() override
    {
        editor.removeComponentListener (this);
        clearContentComponent();
        setLookAndFeel (nullptr);
    }

    void closeButtonPressed() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }

    // The window passes the keyboard focus on to the plug-in's editor, as a
    // host does: JUCE's embedding component (VST3) hands the X focus to the
    // plug-in's window only while it has the focus itself, and otherwise to a
    // window of the host's own, where the keys would go.
    void focusGained (FocusChangeType) override { editor.grabKeyboardFocus(); }

    /** Measure mode: once painted at its size, idle and resize steps, then this is called. */
    std::function<void()> onMeasured;

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
        {
            report();
            quietTicks = 0;
            painted = false;
        }
    }

    // A tick arriving close to its time means the loop had nothing else to do.
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const bool onTime = now - lastTick < 2.0 * idleTicks;
        lastTick = now;

        if (! isShowing())
            return;

        if (! requestedSize.isOrigin())
        {
            editor.setSize (requestedSize.x, requestedSize.y);
            requestedSize = {};
            return;
        }

        quietTicks = onTime ? quietTicks + 1 : 0;

        // The first tick on time after a resize step: the step's own frame has been drawn
        // (a plug-in may draw once more when the size has held still; the step's total has that).
        if (phase == Phase::resizing && onTime && ! frameTaken)
        {
            frameCosts.add (threadCpuMilliseconds() - start.thread - threadIdlePerMs * (now - start.wall) - hostPaintSince());
            frameTaken = true;
        }

        if (! painted && quietTicks >= 5)
        {
            painted = true;
            std::cout << "painted " << editor.getWidth() << " x " << editor.getHeight() << std::endl;
        }

        if (painted && onMeasured != nullptr)
            measure (now);
    }

    // The idle figures first, then each resize step from its setSize until the loop is
    // idle again, less the message thread's idle CPU over that time.
    void measure (double now)
    {
        if (phase == Phase::waiting)
        {
            phase = Phase::settling;
            start = { now, 0.0, 0.0 };
            fullSize = editor.getBounds().getBottomRight();
            return;
        }

        // What the first paint started in the background (the other strips' decoding) ends first.
        if (phase == Phase::settling)
        {
            if (now - start.wall >= settleSeconds * 1000.0)
            {
                phase = Phase::idling;
                start = { now, threadCpuMilliseconds(), processCpuMilliseconds() };
                idleThreads = threadCpuSnapshot();
                // The host's own ticks would count as the plug-in's idle cost: one at the end.
                startTimer (idleSeconds * 1000);
            }

            return;
        }

        const auto wall = now - start.wall;
        const auto thread = threadCpuMilliseconds() - start.thread;

        if (phase == Phase::turning)
        {
            turn (wall, thread);
            return;
        }

        if (phase == Phase::idling)
        {
            if (wall < idleSeconds * 1000.0)
            {
                startTimer (juce::jmax (1, juce::roundToInt (idleSeconds * 1000.0 - wall)));
                return;
            }

            startTimer (idleTicks);
            threadIdlePerMs = thread / wall;
            std::cout << "idle: " << juce::String (100.0 * (processCpuMilliseconds() - start.process) / wall, 2)
                      << " % of one core over " << idleSeconds << " s (the message thread " << juce::String (100.0 * threadIdlePerMs, 2)
                      << " %), load " << loadAverage()
                      << "\nidle threads: " << describeThreadShares (idleThreads, wall)
                      << "\nresident open: " << juce::String (residentMegabytes(), 1) << " MB" << std::endl;
            phase = Phase::resizing;
        }
        else
        {
            // Steps alternate: even ones went to the smaller size, odd ones back to the full size.
            const auto cost = thread - threadIdlePerMs * wall - hostPaintSince();
            hostPaintCosts.add (hostPaintSince());
            (stepCosts.size() % 2 == 0 ? smallerCosts : fullCosts).add (cost);
            stepCosts.add (cost);
        }

        if (stepCosts.size() < resizeSteps)
        {
            // Alternately 1 % smaller and back to the full size.
            const auto smaller = stepCosts.size() % 2 == 0;
            start = { juce::Time::getMillisecondCounterHiRes(), threadCpuMilliseconds(), 0.0 };
            hostPaintAtStart = hostLook.paintMilliseconds;
            frameTaken = false;
            editor.setSize (smaller ? juce::roundToInt (fullSize.x * 0.99) : fullSize.x, smaller ? juce::roundToInt (fullSize.y * 0.99) : fullSize.y);
            return;
        }

        const auto summary = [] (juce::Array<double>& costs)
        {
            std::sort (costs.begin(), costs.end());
            return "median " + juce::String (costs[costs.size() / 2], 1) + " ms, worst " + juce::String (costs.getLast(), 1) + " ms";
        };

        std::cout << "resize step at " << fullSize.x << " x " << fullSize.y << ": " << summary (stepCosts)
                  << " of the message thread's CPU over " << resizeSteps << " steps (to 1 % smaller: "
                  << summary (smallerCosts) << "; back to full size: " << summary (fullCosts) << ")\n"
                  << "resize step's first frame: " << summary (frameCosts) << "\n"
                  << "left out of both, the host window's own painting: " << summary (hostPaintCosts) << " a step" << std::endl;
        phase = Phase::turning;
        turn (0.0, 0.0);
    }

    // Then a knob turn: a filter cutoff set by the host, each from the change until the loop is idle again.
    void turn (double wall, double thread)
    {
        if (knob == nullptr)
        {
            knob = editor.processor.getParameters()[0];

            for (auto* parameter : editor.processor.getParameters())
                if (parameter->getName (64) == "Layer A Filter Cutoff")
                    knob = parameter;
        }

        if (turnStarted)
        {
            if (quietTicks < 5)
                return;

            turnCosts.add (thread - threadIdlePerMs * wall);
        }

        if (turnCosts.size() < turnSteps)
        {
            turnStarted = true;
            quietTicks = 0;
            start = { juce::Time::getMillisecondCounterHiRes(), threadCpuMilliseconds(), 0.0 };
            knob->setValueNotifyingHost (turnCosts.size() % 2 == 0 ? 0.3f : 0.7f);
            return;
        }

        std::sort (turnCosts.begin(), turnCosts.end());
        std::cout << "knob turn (" << knob->getName (64) << " set by the host): median " << juce::String (turnCosts[turnSteps / 2], 2)
                  << " ms, worst " << juce::String (turnCosts.getLast(), 2) << " ms of the message thread's CPU over "
                  << turnSteps << " changes" << std::endl;
        auto done = std::move (onMeasured);
        onMeasured = nullptr;
        done();
    }

    enum class Phase { waiting, settling, idling, resizing, turning };
    struct Mark { double wall, thread, process; };
    static constexpr int settleSeconds = 5, idleSeconds = 20, resizeSteps = 20, turnSteps = 20;
    Phase phase = Phase::waiting;
    Mark start {};
    std::map<int, std::pair<juce::String, double>> idleThreads;
    juce::Point<int> fullSize;
    double threadIdlePerMs = 0.0;
    juce::Array<double> stepCosts, smallerCosts, fullCosts, frameCosts, hostPaintCosts;
    TimedHostLook hostLook;
    juce::VBlankAttachment hostRefresh { this, [this] { hostLook.refreshStarting(); } };
    double hostPaintAtStart = 0.0;
    double hostPaintSince() const { return hostLook.paintMilliseconds - hostPaintAtStart; }
    bool frameTaken = true, turnStarted = false;
    juce::AudioProcessorParameter* knob = nullptr;
    juce::Array<double> turnCosts;

    void report()
    {
        std::cout << "editor " << editor.getWidth() << " x " << editor.getHeight() << std::endl;
    }

    static constexpr int idleTicks = 50;
    juce::AudioProcessorEditor& editor;
    juce::Point<int> requestedSize;
    double lastTick = 0.0;
    int quietTicks = 0;
    bool painted = false;
};

/** Prints every parameter change and gesture the host hears from the plug-in. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float value) override
    {
        std::cout << "change " << index << " " << p->getParameters()[index]->getName (64) << " " << value << std::endl;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        std::cout << "gesture begin " << index << std::endl;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        std::cout << "gesture end " << index << std::endl;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

/** Builds the processor's editor and draws it once at its size, as a host's
    first paint would; prints how long each step took. */
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioProcessor& processor, const char* label)
{
    const auto startCpu = threadCpuMilliseconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto built = juce::Time::getMillisecondCounterHiRes();

    if (editor != nullptr)
    {
        editor->createComponentSnapshot (editor->getLocalBounds());
        std::cout << label << " open: built in " << juce::String (built - start, 1) << " ms, drawn in "
                  << juce::String (juce::Time::getMillisecondCounterHiRes() - built, 1) << " ms ("
                  << juce::String (threadCpuMilliseconds() - startCpu, 1) << " ms of the message thread's CPU)" << std::endl;
    }

    return editor;
}

/** Opens the processor's editor in a window and runs the message loop until
    the window is closed; then prints the per-instance settings the instance
    stores. */
int runEditor (juce::AudioProcessor& processor, bool reopen, juce::Point<int> size, bool measure)
{
    if (juce::String whyNot; ! haveDisplay (whyNot))
    {
        std::cerr << "error: --editor " << whyNot << "\n";
        return 1;
    }

    if (reopen)
        openEditor (processor, "cold").reset();

    auto editor = openEditor (processor, reopen ? "warm" : "cold");

    if (editor == nullptr)
    {
        std::cerr << "error: the plug-in gave no editor\n";
        return 1;
    }

    {
        HostListener listener;
        processor.addListener (&listener);
        auto window = std::make_unique<EditorWindow> (*editor, size);
        QuitOnTerminate quitOnTerminate;

        if (measure)
        {
            window->onMeasured = [&]
            {
                juce::MessageManager::callAsync ([&]
                {
                    window.reset();
                    editor.reset();
                    std::cout << "resident closed: " << juce::String (residentMegabytes(), 1) << " MB" << std::endl;

                    // The plug-in's caches let go of their images on its timers, run by this loop;
                    // then the process's idle CPU without the editor, to compare.
                    juce::Timer::callAfterDelay (10000, []
                    {
                        std::cout << "resident closed 10 s: " << juce::String (residentMegabytes(), 1) << " MB" << std::endl;
                        const auto wall = juce::Time::getMillisecondCounterHiRes();
                        const auto cpu = processCpuMilliseconds();
                        auto threads = threadCpuSnapshot();

                        juce::Timer::callAfterDelay (20000, [wall, cpu, threads]
                        {
                            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - wall;
                            std::cout << "idle closed: " << juce::String (100.0 * (processCpuMilliseconds() - cpu) / elapsed, 2)
                                      << " % of one core over 20 s\nidle closed threads: " << describeThreadShares (threads, elapsed) << std::endl;
                            juce::MessageManager::getInstance()->stopDispatchLoop();
                        });
                    });
                });
            };
        }

        juce::MessageManager::getInstance()->runDispatchLoop();
        window.reset();
        processor.removeListener (&listener);
    }

    editor.reset();

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    // A VST3 host's state wraps the plug-in's own under "IComponent", in base 64.
    if (xml != nullptr && xml->hasTagName ("VST3PluginState"))
    {
        juce::MemoryBlock component;

        if (auto* wrapped = xml->getChildByName ("IComponent"); wrapped != nullptr && component.fromBase64Encoding (wrapped->getAllSubText()))
            xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
        else
            xml.reset();
    }

    if (auto* settings = xml != nullptr ? xml->getChildByName ("PerInstanceSettings") : nullptr)
        std::cout << "state: " << settings->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << std::endl;

    return 0;
}

/** Prints, on the error stream, what the instance has reported through its
    error channel (files it could not read, banks or a patch it could not
    find): without an editor nothing else would show it. */
void printReportedErrors (juce::AudioPluginInstance* instance, Lyrn2AudioProcessor* engineProcessor)
{
    const auto messages = instance != nullptr ? PluginHost::takeReportedErrors (*instance)
                                              : engineProcessor->getPatchManager().getErrorChannel().takeMessages();

    for (const auto& message : messages)
        std::cerr << "the instrument reports: " << message << "\n";
}

int usage()
{
    std::cerr << usageText;
    return 2;
}

/** Both layers get the same samples: the folder's files, or one tone per root note. */
bool loadEngineSamples (Lyrn2AudioProcessor& processor, const juce::File& folder, juce::String& error)
{
    for (int layer = 0; layer < 2; ++layer)
    {
        juce::OwnedArray<juce::MemoryBlock> samples;

        if (folder == juce::File())
        {
            for (int note = Lyrn2AudioProcessor::firstRootNote;
                 note < Lyrn2AudioProcessor::firstRootNote + Lyrn2AudioProcessor::numRootNotes; ++note)
                samples.add (new juce::MemoryBlock (lyrn::makeTone (note)));
        }
        else
        {
            auto files = folder.findChildFiles (juce::File::findFiles, false, "*.aif;*.aiff;*.wav");
            files.sort();

            if (files.isEmpty())
            {
                error = "no .aif or .wav files in " + folder.getFullPathName();
                return false;
            }

            for (const auto& file : files)
            {
                auto* block = samples.add (new juce::MemoryBlock());

                if (! file.loadFileAsData (*block))
                {
                    error = "cannot read " + file.getFullPathName();
                    return false;
                }
            }
        }

        processor.getLayerSynthesiser (layer).loadLayerSamples (samples);
    }

    return true;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    lyrnhost::prepareDisplay();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usageText;
        return 0;
    }

    const bool engine = args.contains ("--engine");

    if (args.isEmpty() || (args[0].startsWith ("-") && ! engine))
        return usage();

    const juce::File pluginFile = engine ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    bool infoOnly = false, mono = false, showEditor = false, reopen = false, measure = false;
    juce::File midiFile, outFile, sampleFolder, stateFile;
    juce::Point<int> editorSize;
    double seconds = 0.0, rate = 48000.0, settle = 1.0;
    int block = 512;

    for (int i = engine ? 0 : 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (a == "--info")          infoOnly = true;
        else if (a == "--editor")   showEditor = true;
        else if (a == "--reopen")   reopen = true;
        else if (a == "--measure")  measure = true;
        else if (a == "--state")    stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--size")
        {
            const auto wh = juce::StringArray::fromTokens (next(), "x", "");
            editorSize = { wh[0].getIntValue(), wh[1].getIntValue() };

            if (wh.size() != 2 || editorSize.x <= 0 || editorSize.y <= 0)
                return usage();
        }
        else if (a == "--mono")     mono = true;
        else if (a == "--midi")     midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--out")      outFile = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (a == "--seconds")  seconds = next().getDoubleValue();
        else if (a == "--rate")     rate = next().getDoubleValue();
        else if (a == "--block")    block = next().getIntValue();
        else if (a == "--settle")   settle = next().getDoubleValue();
        else if (a == "--engine")   continue;
        else if (a == "--samples")  sampleFolder = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else                        return usage();
    }

    if (rate <= 0.0 || block <= 0)
        return usage();

    juce::AudioPluginFormatManager formats;
    PluginHost::addFormats (formats);

    juce::String error;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<Lyrn2AudioProcessor> engineProcessor;
    juce::AudioProcessor* processor = nullptr;

    if (engine)
    {
        engineProcessor = std::make_unique<Lyrn2AudioProcessor>();
        processor = engineProcessor.get();

        if (! loadEngineSamples (*engineProcessor, sampleFolder, error))
        {
            std::cerr << "error: " << error << "\n";
            return 1;
        }
    }
    else
    {
        instance = PluginHost::load (formats, pluginFile, rate, block, error);
        processor = instance.get();

        if (instance == nullptr)
        {
            std::cerr << "error: " << error << "\n";
            return 1;
        }
    }

    if (mono)
    {
        auto layout = processor->getBusesLayout();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();

        if (! processor->setBusesLayout (layout))
        {
            std::cerr << "error: the plug-in refuses a mono output\n";
            return 1;
        }
    }

    if (instance != nullptr)
        std::cout << PluginHost::describe (*instance);
    else
        std::cout << "engine: " << processor->getName() << " built in, samples "
                  << (sampleFolder == juce::File() ? juce::String ("generated") : sampleFolder.getFullPathName()) << "\n";

    if (infoOnly)
    {
        printReportedErrors (instance.get(), engineProcessor.get());
        return 0;
    }

    if (stateFile != juce::File())
    {
        juce::MemoryBlock chunk;

        if (! stateFile.loadFileAsData (chunk) || chunk.isEmpty())
        {
            std::cerr << "error: cannot read the state chunk " << stateFile.getFullPathName() << "\n";
            return 1;
        }

        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    if (showEditor)
        return runEditor (*processor, reopen, editorSize, measure);

    juce::MidiMessageSequence phrase = PluginHost::makeDemoPhrase();

    if (midiFile != juce::File() && ! PluginHost::readMidiFile (midiFile, phrase, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    // A host plays in real time; this render runs much faster, so give the
    // instrument's background bank loading the time a host would.
    if (instance != nullptr && settle > 0.0)
        juce::Thread::sleep ((int) (settle * 1000.0));

    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    bool fellSilent = true;
    const auto audio = seconds > 0.0 ? PluginHost::render (*processor, phrase, rate, block, seconds)
                                     : PluginHost::renderToSilence (*processor, phrase, rate, block, {}, fellSilent);
    processor->releaseResources();
    printReportedErrors (instance.get(), engineProcessor.get());

    const auto peakDecibels = juce::Decibels::gainToDecibels (audio.getMagnitude (0, audio.getNumSamples()), -200.0f);

    if (peakDecibels <= -90.0f)
        std::cerr << "warning: the render never rose above -90 dBFS (peak " << juce::String (peakDecibels, 1)
                  << " dBFS): it is silent\n";
    else if (! fellSilent)
        std::cerr << "warning: the output had not fallen below -90 dBFS 10 s after the last event\n";

    if (outFile == juce::File())
        outFile = juce::File::getCurrentWorkingDirectory().getChildFile ("lyrn-demo.wav");

    if (! PluginHost::writeWav (audio, rate, outFile, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }

    std::cout << "wrote " << outFile.getFullPathName() << " (" << audio.getNumSamples() << " samples, peak "
              << peakDecibels << " dBFS)\n";
    return 0;
}
