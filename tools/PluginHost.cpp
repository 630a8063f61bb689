/*
 * Loads VST3 and VST2 plug-ins without a GUI, asks them through vendor extensions for reported
 * errors and pending loads, renders MIDI through a processor into audio buffers, and writes those
 * buffers as WAV files. load needs a manager that addFormats has already filled; with no formats
 * registered, nothing loads. takeReportedErrors and pendingLoads reach the plug-in through JUCE's
 * ExtensionsVisitor. For VST3 they use an interface query on the component, and for VST2 a
 * vendor-specific dispatcher call. render and renderToSilence share one block loop that places
 * sequence events by sample position. Neither prepares the processor, so callers must do that
 * first.
 */
#include "tools/PluginHost.h"

#include "core/ReportedErrorsExtension.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <pluginterfaces/vst/ivstcomponent.h>

#include <functional>

namespace PluginHost
{
void addFormats (juce::AudioPluginFormatManager& formats)
{
    // The manager takes ownership of both format objects. Formats are tried in this order when
    // loading.
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats,
                                                 const juce::File& pluginFile,
                                                 double sampleRate, int blockSize,
                                                 juce::String& error)
{
    // A missing path returns at once, so the error names the path rather than a format's
    // complaint.
    if (! pluginFile.exists())
    {
        error = "No such plug-in: " + pluginFile.getFullPathName();
        return nullptr;
    }

    // JUCE's VST3 hosting on Windows loads the module inside a bundle, not
    // the bundle folder that the Linux hosting takes.
    const juce::File candidates[] = { pluginFile, pluginFile.getChildFile ("Contents/x86_64-win").getChildFile (pluginFile.getFileName()) };

    // Each candidate is tried against every format in registration order. A candidate that does
    // not exist is skipped, so the bundle's inner Windows path costs nothing where it is absent.
    for (const auto& candidate : candidates)
    {
        for (auto* format : formats.getFormats())
        {
            if (! candidate.exists() || ! format->fileMightContainThisPluginType (candidate.getFullPathName()))
                continue;

            juce::OwnedArray<juce::PluginDescription> types;
            format->findAllTypesForFile (types, candidate.getFullPathName());

            if (types.isEmpty())
                continue;

            // Only the first type a file describes is instantiated. A failed creation can set
            // error while the loops go on. error is not cleared if a later format or candidate
            // succeeds.
            auto instance = format->createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

            if (instance != nullptr)
                return instance;
        }
    }

    // A format's own failure message is kept. The generic one appears only when nothing wrote a
    // reason.
    if (error.isEmpty())
        error = "Not a loadable plug-in: " + pluginFile.getFullPathName();

    return nullptr;
}

// Returns the messages that the instance's format extension hands over. getExtensions calls the
// visitor synchronously, so messages is filled before it is returned.
juce::StringArray takeReportedErrors (juce::AudioPluginInstance& instance)
{
    // Through each format's vendor extension: a plug-in that is not ours
    // answers neither and reports nothing.
    struct Reader : juce::ExtensionsVisitor
    {
        explicit Reader (juce::AudioPluginInstance& instanceToRead) : instance (instanceToRead) {}

        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            void* found = nullptr;

            // A failed query or a null result means the component lacks the interface, and no
            // messages are read.
            if (component == nullptr || component->queryInterface (corvane::reportedErrorsIid, &found) != Steinberg::kResultOk
                || found == nullptr)
                return;

            auto* errors = static_cast<corvane::IReportedErrors*> (found);
            errors->takeReportedErrors (&reader);
            // The successful query added a reference. It is released only after the reader has
            // received every message.
            errors->release();
        }

        void visitVSTClient (const VSTClient&) override
        {
            constexpr juce::int32 vendorSpecificOpcode = 50;
            // The reader travels in the pointer argument, and the dispatcher's result is ignored.
            // A plug-in that does not recognise the call leaves messages empty.
            juce::VSTPluginFormat::dispatcher (&instance, vendorSpecificOpcode, corvane::reportedErrorsVst2Index,
                                               corvane::reportedErrorsVst2Value, &reader, 0.0f);
        }

        juce::AudioPluginInstance& instance;
        juce::StringArray messages;
        // The callback gets the messages list as its context and appends each UTF-8 message in
        // delivery order. messages is declared before reader, so its address is valid when reader
        // is initialised.
        corvane::ReportedErrorsReader reader {
            [] (void* context, const char* message) { static_cast<juce::StringArray*> (context)->add (juce::String::fromUTF8 (message)); },
            &messages
        };
    };

    Reader reader (instance);
    instance.getExtensions (reader);
    return reader.messages;
}

// Starts at -1 and changes only when a format's extension answers.
int pendingLoads (juce::AudioPluginInstance& instance)
{
    struct Asker : juce::ExtensionsVisitor
    {
        explicit Asker (juce::AudioPluginInstance& instanceToAsk) : instance (instanceToAsk) {}

        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            void* found = nullptr;

            if (component == nullptr || component->queryInterface (corvane::pendingLoadsIid, &found) != Steinberg::kResultOk
                || found == nullptr)
                return;

            auto* loads = static_cast<corvane::IPendingLoads*> (found);
            pending = loads->getPendingLoads();
            loads->release();
        }

        void visitVSTClient (const VSTClient&) override
        {
            constexpr juce::int32 vendorSpecificOpcode = 50;
            // answer is copied into pending only when the dispatcher returns 1. Any other result
            // keeps -1, whatever answer holds.
            juce::int32 answer = -1;

            if (juce::VSTPluginFormat::dispatcher (&instance, vendorSpecificOpcode, corvane::reportedErrorsVst2Index,
                                                   corvane::pendingLoadsVst2Value, &answer, 0.0f) == 1)
                pending = answer;
        }

        juce::AudioPluginInstance& instance;
        int pending = -1;
    };

    Asker asker (instance);
    instance.getExtensions (asker);
    return asker.pending;
}

juce::String describe (juce::AudioPluginInstance& instance)
{
    juce::String text;
    const auto desc = instance.getPluginDescription();
    // Description fields and channel totals come first, one per line. Then the parameter count,
    // then one line per parameter.
    text << "name: " << instance.getName() << "\n"
         << "format: " << desc.pluginFormatName << "\n"
         << "manufacturer: " << desc.manufacturerName << "\n"
         << "version: " << desc.version << "\n"
         << "instrument: " << (desc.isInstrument ? "yes" : "no") << "\n"
         << "accepts MIDI: " << (instance.acceptsMidi() ? "yes" : "no") << "\n"
         << "produces MIDI: " << (instance.producesMidi() ? "yes" : "no") << "\n"
         << "inputs: " << instance.getTotalNumInputChannels() << "\n"
         << "outputs: " << instance.getTotalNumOutputChannels() << "\n";

    const auto& params = instance.getParameters();
    text << "parameters: " << params.size() << "\n";

    for (auto* p : params)
    {
        juce::String id;

        // Only hosted parameters carry an ID. Others print an empty ID between the index and the
        // quoted name, which is cut to 64 characters.
        if (auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
            id = withID->getParameterID();

        text << "  [" << p->getParameterIndex() << "] " << id << " \"" << p->getName (64) << "\" = "
             << p->getCurrentValueAsText() << "\n";
    }

    return text;
}

juce::MidiMessageSequence makeDemoPhrase()
{
    juce::MidiMessageSequence seq;

    struct Chord { double start, length; std::initializer_list<int> notes; };
    // Four chords two seconds apart on channel 1 at velocity 96. Each note is released 0.2 s
    // before the next chord, and the last chord holds 2.5 s, so the phrase ends at 8.5 s.
    const Chord chords[] = {
        { 0.0, 1.8, { 48, 55, 60, 64 } },
        { 2.0, 1.8, { 45, 52, 57, 60 } },
        { 4.0, 1.8, { 41, 48, 53, 57 } },
        { 6.0, 2.5, { 43, 50, 55, 59, 62 } },
    };

    for (const auto& c : chords)
    {
        for (auto n : c.notes)
        {
            seq.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 96), c.start);
            seq.addEvent (juce::MidiMessage::noteOff (1, n), c.start + c.length);
        }
    }

    // Note-offs were added interleaved with later note-ons, so sorting restores time order.
    // updateMatchedPairs then links each note-on to its note-off.
    seq.sort();
    seq.updateMatchedPairs();
    return seq;
}

// Every track is merged into result. result is cleared only after the file parses, so a failure
// leaves it as passed in.
bool readMidiFile (const juce::File& file, juce::MidiMessageSequence& result, juce::String& error)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        error = "Cannot open MIDI file: " + file.getFullPathName();
        return false;
    }

    juce::MidiFile midi;

    if (! midi.readFrom (in))
    {
        error = "Not a standard MIDI file: " + file.getFullPathName();
        return false;
    }

    // Conversion applies the file's tempo and must happen before merging, since addSequence copies
    // the timestamps as they stand.
    midi.convertTimestampTicksToSeconds();
    result.clear();

    for (int t = 0; t < midi.getNumTracks(); ++t)
        result.addSequence (*midi.getTrack (t), 0.0);

    result.sort();
    result.updateMatchedPairs();
    return true;
}

namespace
{
/** Renders in host blocks of blockSize, the sequence's events placed in the
    blocks they fall into, until maxSamples are written or finished (the
    output so far, the samples rendered) answers true after a block. */
juce::AudioBuffer<float> renderBlocks (juce::AudioProcessor& processor, const juce::MidiMessageSequence& sequence,
                                       double sampleRate, int blockSize, int maxSamples,
                                       const std::function<bool (const juce::AudioBuffer<float>&, int)>& finished)
{
    // At least one output channel is kept, so a processor with no outputs still yields a buffer.
    // The work block also has room for inputs, because processBlock uses one buffer for both.
    const auto channels = juce::jmax (1, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> out (channels, juce::jmax (0, maxSamples));
    out.clear();

    // A block size of at least 1 keeps the buffer valid. Per block it is resized with
    // avoidReallocating set, so a short final block reuses the memory.
    juce::AudioBuffer<float> block (juce::jmax (channels, processor.getTotalNumInputChannels()), juce::jmax (1, blockSize));
    juce::MidiBuffer midi;
    int eventIndex = 0;
    int pos = 0;

    while (pos < maxSamples)
    {
        // The last block may be short. For example, maxSamples 1000 with blockSize 256 gives
        // blocks of 256, 256, 256 and 232.
        const int n = juce::jmin (blockSize, maxSamples - pos);
        block.setSize (block.getNumChannels(), n, false, false, true);
        block.clear();
        midi.clear();

        // eventIndex carries across blocks, so each event is taken once. The scan stops at the
        // first event that starts at or past this block's end.
        while (eventIndex < sequence.getNumEvents())
        {
            const auto& msg = sequence.getEventPointer (eventIndex)->message;
            // Timestamps round to the nearest sample. For example, 0.5 s at 44100 Hz is sample
            // 22050; with 512-sample blocks it falls in the block starting at 22016, at offset 34.
            const auto sample = (int) std::llround (msg.getTimeStamp() * sampleRate);

            if (sample >= pos + n)
                break;

            // Meta events are dropped. An offset that would fall before the block is clamped to 0.
            if (! msg.isMetaEvent())
                midi.addEvent (msg, juce::jmax (0, sample - pos));

            ++eventIndex;
        }

        processor.processBlock (block, midi);

        // The processor writes its output into block in place. Only the first channels output
        // channels are copied out.
        for (int ch = 0; ch < channels; ++ch)
            out.copyFrom (ch, pos, block, ch, 0, n);

        pos += n;

        // The callback runs after the copy, so it sees the newest block and the total rendered so
        // far.
        if (finished && finished (out, pos))
            break;
    }

    // Trims to what was rendered and keeps the contents. This matters when finished stopped the
    // loop early.
    out.setSize (channels, pos, true, false, true);
    return out;
}
} // namespace

juce::AudioBuffer<float> render (juce::AudioProcessor& processor, const juce::MidiMessageSequence& sequence,
                                 double sampleRate, int blockSize, double seconds)
{
    // seconds is rounded up to whole samples: 2.5 s at 44100 Hz renders 110250. With no callback,
    // the full length is always rendered.
    return renderBlocks (processor, sequence, sampleRate, blockSize, (int) std::ceil (seconds * sampleRate), {});
}

juce::AudioBuffer<float> renderToSilence (juce::AudioProcessor& processor, const juce::MidiMessageSequence& sequence,
                                          double sampleRate, int blockSize, const SilenceRule& rule, bool& fellSilent)
{
    // At 48 kHz, an 8.5 s sequence with the default rule gives end 408000, quietSamples 24000 and
    // a render limit of 888000 samples.
    const auto end = (int) std::ceil (sequence.getEndTime() * sampleRate);
    const auto quietSamples = juce::jmax (1, (int) std::ceil (rule.quietSeconds * sampleRate));
    // The threshold is compared as a linear gain. At or below -1000 dB it becomes zero, so no
    // sample counts as quiet and the render always runs to the limit.
    const auto threshold = juce::Decibels::decibelsToGain (rule.thresholdDecibels, -1000.0f);
    int loudUntil = end; // one past the last sample at or above the threshold, never before the end
    // scanned records how far earlier calls have read, so each sample is checked once per channel.
    int scanned = 0;
    fellSilent = false;

    return renderBlocks (processor, sequence, sampleRate, blockSize,
                         end + (int) std::ceil (rule.maxTailSeconds * sampleRate),
                         [&] (const juce::AudioBuffer<float>& out, int rendered)
                         {
                             for (int ch = 0; ch < out.getNumChannels(); ++ch)
                             {
                                 const auto* data = out.getReadPointer (ch);

                                 for (int i = scanned; i < rendered; ++i)
                                     if (! (std::abs (data[i]) < threshold)) // NaN counts as loud
                                         loudUntil = juce::jmax (loudUntil, i + 1);
                             }

                             scanned = rendered;
                             // The check happens once per block. For example, if the output is
                             // loud up to sample 410000 and quietSamples is 24000, rendering stops
                             // at the first block boundary at or past 434000.
                             fellSilent = rendered - loudUntil >= quietSamples;
                             return fellSilent;
                         });
}

bool writeWav (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& file, juce::String& error)
{
    // The audio goes to a ".part" sibling first. The target is replaced only after the whole file
    // has been written.
    const auto temp = file.getSiblingFile (file.getFileName() + ".part");
    // A leftover partial file is removed first, because FileOutputStream would otherwise write
    // after its old contents.
    temp.deleteFile();

    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp);

        if (! stream->openedOk())
        {
            error = "Cannot write " + file.getFullPathName();
            return false;
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));

        if (writer == nullptr)
        {
            error = "Cannot create a WAV writer";
            return false;
        }

        // Release happens only once a writer exists, so the stream always has exactly one owner.
        // If writer creation failed, it is still owned by the unique_ptr.
        stream.release();

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        {
            error = "Failed writing " + file.getFullPathName();
            return false;
        }
    }

    // The writer went out of scope above, so its destructor has already flushed and closed the
    // file before the move.
    if (! temp.moveFileTo (file))
    {
        error = "Cannot replace " + file.getFullPathName();
        temp.deleteFile();
        return false;
    }

    return true;
}
} // namespace PluginHost
