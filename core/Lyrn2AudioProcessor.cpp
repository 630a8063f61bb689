/*
 * Implements the instrument's audio processor: two layers of voices feed width, phaser, chorus,
 * two ensembles and reverb, and the constructor wires settings trees, patch and bank managers and
 * MIDI CC actions together. processBlock cuts each host block into pieces no longer than the block
 * announced to prepareToPlay; renderPiece cuts each piece into sub-blocks on a 64-sample grid,
 * where MIDI takes effect at its own sample and a gate stops the effects while nothing sounds.
 * Tempo set off the audio thread becomes a job for the next block. A state restore arriving off
 * the message thread is posted there, and until it runs getStateInformation returns the pending
 * chunk.
 */
#include "core/Lyrn2AudioProcessor.h"
#include "core/SafeXml.h"

#include "core/AudioThread.h"
#include "core/CompressedValueTree.h"
#include "core/DataFolders.h"
#include "core/EditorFactory.h"
#include "core/UnreadableFileCopy.h"
#include "core/EffectParameterIDs.h"
#include "core/ProcessorParameterBool.h"
#include "core/ProcessorParameterFloat.h"
#include "core/ProcessorParameterInt.h"
#include "engine/Lyrn2Sound.h"
#include "engine/Lyrn2Voice.h"

#include <initializer_list>
#include <utility>

namespace
{
corvane::ProcessorParameterBase* asBlockable (juce::RangedAudioParameter* p)
{
    // Only these three parameter types can be blocked; any other, or a null pointer from an
    // unknown ID, gives nullptr and setParametersBlocked skips it.
    if (auto* f = dynamic_cast<corvane::ProcessorParameterFloat*> (p)) return f;
    if (auto* i = dynamic_cast<corvane::ProcessorParameterInt*> (p))   return i;
    if (auto* b = dynamic_cast<corvane::ProcessorParameterBool*> (p))  return b;
    return nullptr;
}
} // namespace

//==============================================================================
Lyrn2AudioProcessor::Lyrn2AudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      corvane::AudioProcessorBase (parameters, 44100.0f),
      parameters (*this, &undoManager, "parameter_data", createParameterLayout()),
      userSettings (loadUserSettings()),
      layerA (0, parameters, perInstanceSettings, timeInfo, bankManager),
      layerB (1, parameters, perInstanceSettings, timeInfo, bankManager),
      bankManager (Lyrn2_BankManager::loadGlobalDirectoryList(), undoManager),
      width (200, parameters, 44100.0f),
      phaser (parameters, timeInfo, 44100.0f),
      chorus (parameters),
      ensemble1 (parameters, timeInfo, 44100.0f),
      reverb (parameters, 44100.0f),
      patchManager (parameters, perInstanceSettings, bankManager),
      midiCCManager (parameters, corvane::getPropsFile().getFullPathName(), "MasterGain"),
      layerStore (parameters, bankManager)
{
    // The defaults go into the live tree before any listener is registered, and resendProperties
    // below then delivers every one of them.
    setDefaultPerInstanceSettings();

    driftSource.setOutputRange (-1.0f, 1.0f);
    layerA.setDriftSource (&driftSource);
    layerB.setDriftSource (&driftSource);

    // One sound per root note and layer, and voicesPerLayer voices per layer;
    // collectSoundsAndVoices follows once all are added.
    for (int note = firstRootNote; note < firstRootNote + numRootNotes; ++note)
    {
        layerA.addSound (new Lyrn2Sound (0, note));
        layerB.addSound (new Lyrn2Sound (1, note));
    }

    for (int i = 0; i < voicesPerLayer; ++i)
    {
        layerA.addLayerVoice (new Lyrn2Voice (0, parameters));
        layerB.addLayerVoice (new Lyrn2Voice (1, parameters));
    }

    layerA.collectSoundsAndVoices();
    layerB.collectSoundsAndVoices();

    layerA.setMidiCCManager (&midiCCManager);
    layerB.setMidiCCManager (&midiCCManager);

    perInstanceSettings.addListener (&layerA);
    perInstanceSettings.addListener (&layerB);
    userSettings->addListener (&layerA);
    userSettings->addListener (&layerB);
    bankManager.setPatchManager (&patchManager);
    patchManager.addListener (&bankManager);
    patchManager.addListener (this);
    registerMidiActions();
    userSettings->addListener (&midiCCManager);
    perInstanceSettings.addListener (&midiCCManager);
    bankManager.addListener (&layerA);
    bankManager.addListener (&layerB);

    perInstanceSettings.addListener (this);
    // resendProperties announces every current property as changed, so the listeners registered
    // above, this processor included, start from the present solo mode, MIDI channels, locks and
    // tempo rather than waiting for the next edit.
    resendProperties (perInstanceSettings);
    userSettings->addListener (this);
    resendProperties (*userSettings);

    ensemble2.initialiseParamameters (*this);
    ensemble2.setParameter (0, 1.0f);

    // Until prepareToPlay gives the real rate, the hold time assumes 44100 Hz.
    chainGate.setHoldSamples ((int) (44100.0 * chainHoldSeconds));

    // A callback before any prepareToPlay renders in pieces of one sub-block.
    for (auto* b : { &layerABuffer, &layerBBuffer, &workBuffer })
        b->setSize (2, renderRoom);

    warmth.getHighPass().setFrequency (60.0f);
    warmth.getHighPass().setFrequency (180.0f);
    warmth.getLowPass().setFrequency (450.0f);
    waveshaper.setDrive (0.0f);

    bindOwnParameters();

    // A settings file that loadUserSettings could not read is reported through the patch manager's
    // error channel.
    if (settingsReadError.isNotEmpty())
        patchManager.getErrorChannel().report (settingsReadError);

    bankManager.setErrorChannel (&patchManager.getErrorChannel());

    // Under the AAX wrapper no start patch is loaded here.
    if (wrapperType != wrapperType_AAX)
        loadStartPatch();
}

bool Lyrn2AudioProcessor::loadStartPatch()
{
    if (! patchManager.getLibraryTree().getChildWithProperty ("name", factoryPatchName).isValid())
    {
        // The error names the first library folder as the factory folder, or an empty path when
        // there is none, and the call returns false.
        const auto folders = patchManager.getDirectoryList();
        const auto factory = folders.isEmpty() ? juce::String() : folders.getFirst().getFullPathName();
        patchManager.getErrorChannel().report (juce::String ("The start patch \"") + factoryPatchName
                                               + "\" is not in the patch library, so no bank is loaded and the instrument is silent."
                                                 " Install the factory patches and refresh the library in the patch browser"
                                                 " (factory folder: \"" + factory + "\").");
        return false;
    }

    // A file that cannot be read has been reported by the load itself.
    patchManager.selectPatchByName (factoryPatchName);
    // True only if the patch actually became current; a failed read leaves another name and yields
    // false.
    return patchManager.getCurrentPatchName() == factoryPatchName;
}

Lyrn2AudioProcessor::~Lyrn2AudioProcessor()
{
    // Cancelled first so a pending handleAsyncUpdate does not write to the settings tree while the
    // listeners are being taken down.
    tempoUpdate.cancel();

    perInstanceSettings.removeListener (&layerA);
    perInstanceSettings.removeListener (&layerB);
    userSettings->removeListener (&layerA);
    userSettings->removeListener (&layerB);
    patchManager.removeListener (&bankManager);
    patchManager.removeListener (this);
    bankManager.setErrorChannel (nullptr);
    bankManager.removeListener (&layerA);
    bankManager.removeListener (&layerB);
    userSettings->removeListener (this);
    perInstanceSettings.removeListener (this);
    userSettings->removeListener (&midiCCManager);
    perInstanceSettings.removeListener (&midiCCManager);

    // Written last, from the user settings, the patch manager's UPB props and the CC mappings.
    saveUserSettings();
}

void Lyrn2AudioProcessor::registerMidiActions()
{
    // Only a value of exactly 1.0 steps, so a CC moving through other values, or its release to 0,
    // does not change patch.
    midiCCManager.addAction ("NextPatch", [this] (float v)
    {
        if (v == 1.0f)
            patchManager.stepPatch (1);
    });

    midiCCManager.addAction ("PrevPatch", [this] (float v)
    {
        if (v == 1.0f)
            patchManager.stepPatch (-1);
    });

    midiCCManager.addAction ("BrakeMode", [this] (float v)
    {
        // Brake mode follows the CC as a switch at the halfway point.
        perInstanceSettings.setProperty ("BrakeMode", v > 0.5f, nullptr);
    });
}

void Lyrn2AudioProcessor::bindOwnParameters()
{
    initialiseParameter (masterGain, [this] (float v)
    {
        // A curve from 0 to 3: v = 1 gives 3.0, v = 0.5 gives 3 × 0.5^2.27, about 0.62.
        gain = static_cast<float> (3.0 * static_cast<double> (std::pow (v, 2.27f)));
    }, "MasterGain");

    initialiseParameter (layerAFXState, {}, "LayerAFXState");
    initialiseParameter (layerBFXState, {}, "LayerBFXState");
    initialiseParameter (phaserState, {}, "PhaserState");
    initialiseParameter (chorusState, {}, "ChorusState");
    initialiseParameter (ensembleState, {}, "EnsembleState");
    initialiseParameter (reverbState, {}, "ReverbState");

    // Null if the layout has no "EnsembleType"; runEffects then uses the first ensemble.
    ensembleType = parameters.getParameter ("EnsembleType");
}

void Lyrn2AudioProcessor::resendProperties (juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        tree.sendPropertyChangeMessage (tree.getPropertyName (i));
}

//==============================================================================
const juce::String Lyrn2AudioProcessor::getName() const     { return "Lyrn IV"; }
double Lyrn2AudioProcessor::getTailLengthSeconds() const    { return 0.0; }
bool Lyrn2AudioProcessor::acceptsMidi() const               { return true; }
bool Lyrn2AudioProcessor::producesMidi() const              { return false; }
bool Lyrn2AudioProcessor::isMidiEffect() const              { return false; }
bool Lyrn2AudioProcessor::hasEditor() const                 { return true; }
int Lyrn2AudioProcessor::getNumPrograms()                   { return 1; }
int Lyrn2AudioProcessor::getCurrentProgram()                { return 0; }
void Lyrn2AudioProcessor::setCurrentProgram (int)           {}
const juce::String Lyrn2AudioProcessor::getProgramName (int) { return {}; }
void Lyrn2AudioProcessor::changeProgramName (int, const juce::String&) {}
void Lyrn2AudioProcessor::releaseResources()                {}

juce::AudioProcessorEditor* Lyrn2AudioProcessor::createEditor()
{
    if (auto* editor = EditorFactory::create (*this))
        return editor;

    // Falls back to JUCE's generic parameter editor when the factory returns null.
    return new juce::GenericAudioProcessorEditor (*this);
}

bool Lyrn2AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Only mono or stereo output; no input bus is declared.
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void Lyrn2AudioProcessor::prepareToPlay (double hostSampleRate, int maximumBlockSize)
{
    // Suspended so the callback does not run while the units are reset for the new rate and block
    // size.
    suspendProcessing (true);

    const auto rate = static_cast<float> (hostSampleRate);
    setSampleRate (rate);

    layerA.prepare (hostSampleRate);
    layerB.prepare (hostSampleRate);

    width.setSampleRate (rate);
    phaser.setSampleRate (rate);
    chorus.setSampleRate (rate);
    chorus.prepare (maximumBlockSize);
    ensemble1.setSampleRate (rate);

    reverb.prepare (hostSampleRate, maximumBlockSize);

    // The buffers' room is the announced block: the callback never grows them.
    renderRoom = maximumBlockSize > 0 ? maximumBlockSize : maxSubBlockSize;

    // renderRoom falls back to maxSubBlockSize when the host announces no positive size; buffers
    // already of the right shape are not resized.
    for (auto* b : { &layerABuffer, &layerBBuffer, &workBuffer })
        if (b->getNumChannels() != 2 || b->getNumSamples() != renderRoom)
            b->setSize (2, renderRoom);

    ensemble2.setSampleRate (rate);
    // The 64-sample grid restarts here, at the first sample of the next block.
    gridOffset = 0;

    for (auto* fade : { &widthSwitch, &phaserSwitch, &chorusSwitch, &ensemble1Switch, &ensemble2Switch, &reverbSwitch })
        fade->prepare (hostSampleRate);

    // Hold time in samples at the new rate, e.g. 48,000 × chainHoldSeconds; the chain starts
    // running and quiet, and startPending makes the next block jump to its targets.
    chainGate.setHoldSamples ((int) (hostSampleRate * chainHoldSeconds));
    chainGate.restart();
    chainQuiet = true;
    startPending = true;

    suspendProcessing (false);
}

void Lyrn2AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const corvane::AudioThread::ScopedMark onAudioThread;
    const int n = buffer.getNumSamples();

    // A host block longer than the one announced to prepareToPlay is rendered in
    // pieces of that length, as if the host had sent them: the buffers keep the
    // room they were given there, and the audio thread never grows them.
    const int firstPiece = juce::jmin (n, renderRoom);

    // The first block after prepareToPlay starts every unit at the values it
    // was given (the start patch, a state restored before playing) rather than
    // gliding there from the ones before: the processor's own and the reverb's
    // glides step once per host block, so they would last a different time at
    // every block size.
    const bool firstBlock = std::exchange (startPending, false);

    if (firstBlock)
        for (auto* unit : std::initializer_list<corvane::AudioProcessorBase*> { this, &layerA, &layerB, &width, &phaser,
                                                                               &chorus, &ensemble1, &reverb })
            unit->startAtTargets();

    // A tempo set off the audio thread takes effect here, before the play head is read, so
    // runTempoJob's reset of isPlaying is seen by updatePlayHead in the same block.
    tempoJob.runIfArmed();
    updatePlayHead();
    processQueuedParameters (firstPiece);

    // On the first block previousGain is set after the first piece's parameters are read, so
    // applyMasterGain starts without a ramp.
    if (firstBlock)
        previousGain = gain;

    // The keyboard states and the CC manager see the whole host block at once; only the layers'
    // events are placed by sample below.
    keyboardState.processNextMidiBuffer (midi, 0, n, true);
    midiCCManager.processMidiBuffer (midi);
    patchManager.getProgramChangeReceiver().processMidi (midi);
    patchManager.getAuditionKeyboardState().processNextMidiBuffer (midi, 0, n, true);

    // With no input bus this clears every channel, since the layers and effects add into it.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);

    auto nextEvent = midi.cbegin();
    const auto endEvent = midi.cend();
    int start = 0;

    do
    {
        // For a 1,200-sample block with renderRoom 512 the pieces are 512, 512 and 176; each piece
        // after the first reads its own parameter queues here.
        const int count = start == 0 ? firstPiece : juce::jmin (renderRoom, n - start);

        if (start > 0)
            processQueuedParameters (count);

        // Refers to the host's channels: no allocation for up to 32 of them.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, count);
        // The iterator is shared and advanced by reference, and start is passed so that event
        // positions, counted from the host block, become positions within the piece.
        renderPiece (piece, nextEvent, endEvent, start);
        start += count;
    }
    while (start < n);

    // The processor produces no MIDI, so nothing is handed back to the host.
    midi.clear();
}

void Lyrn2AudioProcessor::renderPiece (juce::AudioBuffer<float>& buffer, juce::MidiBufferIterator& nextEvent,
                                       juce::MidiBufferIterator endEvent, int eventOffset)
{
    const int n = buffer.getNumSamples();

    // The work and layer buffers hold only this piece and are cleared because the layers and the
    // target add into them.
    workBuffer.clear();
    layerABuffer.clear();
    layerBBuffer.clear();

    // The layers and effects always work in stereo: a mono (or channel-less)
    // host buffer gets a stereo work buffer that is folded down at the end.
    const bool useWorkBuffer = buffer.getNumChannels() < 2;

    // With avoidReallocating set, shrinking to n keeps the storage, so a piece no longer than
    // renderRoom does not allocate.
    if (useWorkBuffer)
        workBuffer.setSize (2, n, false, false, true);

    auto& target = useWorkBuffer ? workBuffer : buffer;

    // Layer buffers are resized to the piece only when their shape differs, again without
    // reallocating, since n never exceeds renderRoom.
    for (auto* layerBuffer : { &layerABuffer, &layerBBuffer })
        if (layerBuffer->getNumChannels() != 2 || layerBuffer->getNumSamples() != n)
            layerBuffer->setSize (2, n, false, false, true);

    const auto fxA = layerAFXState.getNextValue();
    const auto fxB = layerBFXState.getNextValue();

    // Sub-blocks lie on a fixed grid of 64 samples counted from the first block
    // after prepareToPlay, not from each host block's start: the units' once
    // per sub-block updates then fall on the same samples whatever the host's
    // block size, and a host block that ends inside a grid step splits that step.
    for (int start = 0, count = juce::jmin (maxSubBlockSize - gridOffset, n); start < n;
         start += count, count = juce::jmin (maxSubBlockSize, n - start))
        renderSubBlock (target, nextEvent, endEvent, eventOffset, start, count, fxA, fxB);

    // Example: with gridOffset 40 and n = 100 the sub-blocks above are 24, 64 and 12 samples, the
    // first closing the grid step begun earlier, and gridOffset becomes 140 mod 64 = 12.
    gridOffset = (gridOffset + n) % maxSubBlockSize;

    // The reverb runs once over the whole piece, after every sub-block has passed through the
    // other effects.
    runReverb (target, n);

    // A layer whose FX state is 0 bypasses the effects: it is added here, after the reverb, while
    // state 1 adds it per sub-block before the effects in renderSubBlock.
    if (fxA == 0.0f)
    {
        target.addFrom (0, 0, layerABuffer, 0, 0, n);
        target.addFrom (1, 0, layerABuffer, 1, 0, n);
    }

    if (fxB == 0.0f)
    {
        target.addFrom (0, 0, layerBBuffer, 0, 0, n);
        target.addFrom (1, 0, layerBBuffer, 1, 0, n);
    }

    // A mono host gets left plus right in its single channel; a host buffer with no channels
    // receives nothing.
    if (buffer.getNumChannels() == 1)
    {
        target.addFrom (0, 0, target, 1, 0, n);
        buffer.copyFrom (0, 0, target, 0, 0, n);
    }

    applyMasterGain (buffer, n);
}

void Lyrn2AudioProcessor::renderSubBlock (juce::AudioBuffer<float>& target, juce::MidiBufferIterator& nextEvent,
                                          juce::MidiBufferIterator endEvent, int eventOffset, int start, int count,
                                          float fxA, float fxB)
{
    // Picks up the job that patchLoaded arms.
    voicesIdleJob.runIfArmed();

    // Unless the user setting keeps the keyboard's MIDI range, note events are moved up an octave,
    // e.g. note 60 plays as 72.
    const bool shiftNotes = ! keyboardMidiRange.load (std::memory_order_relaxed);
    const int end = start + count;
    int done = start;

    // Each event takes effect at its own sample: the layers render up to it,
    // then hear it. Where host blocks end has no part in it, so a note starts on
    // the same sample whatever the block size.
    for (; nextEvent != endEvent; ++nextEvent)
    {
        const auto event = *nextEvent;
        // With eventOffset 512, an event at host sample 530 falls at 18 in the second piece.
        const int position = event.samplePosition - eventOffset; // within the piece

        // The iterator is left on this event, so it is handled by the next sub-block or piece.
        if (position >= end)
            break;

        // Longer messages (system exclusive) mean nothing to a layer; skipping
        // them keeps the copy below off the heap.
        if (position < start || event.numBytes > 3)
            continue;

        // Renders the layers up to the event's sample; with events at 10 and 30 in a sub-block
        // from 0 to 64, the layers render 0–10, 10–30 and then 30–64.
        if (position > done)
        {
            renderLayers (done, position - done);
            done = position;
        }

        juce::MidiMessage message (event.data, event.numBytes, position);
        // The status byte's high nibble: 0x80 note off, 0x90 note on, 0xa0 polyphonic aftertouch;
        // only these carry a note number to shift.
        const auto kind = event.data[0] & 0xf0;

        if (shiftNotes && (kind == 0x80 || kind == 0x90 || kind == 0xa0) && event.numBytes == 3)
            message.setNoteNumber ((message.getNoteNumber() + 12) % 128);

        layerA.handleMidiEvent (message);
        layerB.handleMidiEvent (message);
    }

    if (done < end)
        renderLayers (done, end - done);

    // Non-zero when this sub-block starts inside a grid step, continuing one that a previous piece
    // or host block began.
    const int offset = (gridOffset + start) % maxSubBlockSize;

    // Solo mode mutes a layer after it has rendered, so its voices keep running in time.
    if (! layerAAudible.load (std::memory_order_relaxed))
    {
        layerABuffer.clear (0, start, count);
        layerABuffer.clear (1, start, count);
    }

    if (! layerBAudible.load (std::memory_order_relaxed))
    {
        layerBBuffer.clear (0, start, count);
        layerBBuffer.clear (1, start, count);
    }

    if (fxA == 1.0f)
    {
        target.addFrom (0, start, layerABuffer, 0, start, count);
        target.addFrom (1, start, layerABuffer, 1, start, count);
    }

    if (fxB == 1.0f)
    {
        target.addFrom (0, start, layerBBuffer, 0, start, count);
        target.addFrom (1, start, layerBBuffer, 1, start, count);
    }

    // The chain stops once nothing has sounded through it for a while, and starts
    // again, from cleared state, with the next voice or layer output.
    const bool voicesSounding = layerA.getNumSoundingVoices() + layerB.getNumSoundingVoices() > 0;
    // Quiet means no sounding voice and nothing in the target above the gate's threshold, which
    // covers layers routed through the effects.
    const bool quietInput = ! voicesSounding && IdleGate::peak (target, start, count) < IdleGate::threshold;

    if (chainGate.isStopped())
    {
        // While stopped and quiet the effects are only stepped, not run, and the output of this
        // sub-block is forced to silence.
        if (quietInput)
        {
            skipEffects (target, start, count, offset > 0);
            target.clear (0, start, count);
            target.clear (1, start, count);
            return;
        }

        // Any sound restarts the chain, and this piece then counts as quiet only if everything
        // stays quiet.
        chainGate.restart();
        chainQuiet = true;
    }

    runEffects (target, start, count, offset > 0);
    // chainQuiet stays true only while both the input and the effects' output of every sub-block
    // in the piece are below threshold; runReverb reads and resets it.
    chainQuiet = chainQuiet && quietInput && IdleGate::peak (target, start, count) < IdleGate::threshold;
}

void Lyrn2AudioProcessor::runEffects (juce::AudioBuffer<float>& target, int start, int count, bool continuesStep)
{
    width.processQueuedParameters (count);
    // Each switch takes the on state, the range, a lambda that processes a part of it and one that
    // silences the unit.
    widthSwitch.process (width.readSwitch(), target, start, count,
                         [&] (int s, int m) { width.processDelay (target, s, m); },
                         [&] { width.silence(); });

    phaserSwitch.process (phaserState.getNextValue() != 0.0f, target, start, count,
                          [&] (int s, int m) { phaser.process (s, m, target, continuesStep); },
                          [&] { phaser.silence(); });

    // The unit's own "ChorusState" counts too; its queue is read while the
    // processor's switch is on or the chorus is still fading out.
    const bool chorusSwitchedOn = chorusState.getNextValue() != 0.0f;

    if (chorusSwitchedOn || chorusSwitch.isRunning())
    {
        chorus.processQueuedParameters (count);
        chorus.setBlockLength (count);
    }

    // The chorus counts as on only while both the processor's switch and the unit's own state are
    // on.
    chorusSwitch.process (chorusSwitchedOn && chorus.isActive(), target, start, count,
                          [&] (int s, int m) { chorus.process (s, m, target.getNumChannels(), target); },
                          [&] { chorus.silence(); });

    // EnsembleType picks one ensemble; a change crosses from one to the other.
    const bool ensembleOn = ensembleState.getNextValue() != 0.0f;
    // A null ensembleType or a value of 0 selects the first ensemble.
    const bool firstEnsemble = ensembleType == nullptr || ensembleType->getValue() == 0.0f;

    ensemble1Switch.process (ensembleOn && firstEnsemble, target, start, count,
                             [&] (int s, int m)
                             {
                                 // ensemble1 reads and writes through pointers set at s, so they
                                 // are set again for every part the switch hands over.
                                 ensemble1.setChannels (target.getReadPointer (0, s), target.getReadPointer (1, s),
                                                        target.getWritePointer (0, s), target.getWritePointer (1, s));
                                 ensemble1.process (m);
                             },
                             [&] { ensemble1.silence(); });

    ensemble2Switch.process (ensembleOn && ! firstEnsemble, target, start, count,
                             [&] (int s, int m)
                             {
                                 // ensemble2 processes in place, with the same pointers as input
                                 // and output.
                                 float* channels[] = { target.getWritePointer (0, s), target.getWritePointer (1, s) };
                                 ensemble2.process (channels, channels, m);
                             },
                             [&] { ensemble2.reset(); });
}

void Lyrn2AudioProcessor::skipEffects (juce::AudioBuffer<float>& target, int start, int count, bool continuesStep)
{
    // What runEffects does to parameters and modulation, without sound: the units
    // carry on in step, so a restart sounds as if the silence had been played.
    width.processQueuedParameters (count);
    widthSwitch.settle (width.readSwitch());

    const bool phaserOn = phaserState.getNextValue() != 0.0f;
    phaserSwitch.settle (phaserOn);

    // Only units that are switched on are stepped.
    if (phaserOn)
        phaser.skip (count, continuesStep);

    bool chorusOn = chorusState.getNextValue() != 0.0f;

    if (chorusOn)
    {
        chorus.processQueuedParameters (count);
        chorus.setBlockLength (count);
        // As in runEffects, the chorus also needs its own state on.
        chorusOn = chorus.isActive();
    }

    chorusSwitch.settle (chorusOn);

    if (chorusOn)
        chorus.skip (count);

    const bool ensembleOn = ensembleState.getNextValue() != 0.0f;
    const bool firstEnsemble = ensembleType == nullptr || ensembleType->getValue() == 0.0f;
    ensemble1Switch.settle (ensembleOn && firstEnsemble);
    ensemble2Switch.settle (ensembleOn && ! firstEnsemble);

    if (ensembleOn && firstEnsemble)
    {
        // The first ensemble is given this sub-block's channels before it skips.
        ensemble1.setChannels (target.getReadPointer (0, start), target.getReadPointer (1, start),
                               target.getWritePointer (0, start), target.getWritePointer (1, start));
        ensemble1.skip (count);
    }
    else if (ensembleOn)
    {
        ensemble2.skip (count);
    }
}

void Lyrn2AudioProcessor::runReverb (juce::AudioBuffer<float>& target, int n)
{
    const bool reverbOn = reverbState.getNextValue() != 0.0f;

    // While the chain is stopped the reverb is only stepped and the gate is not updated; only the
    // restart in renderSubBlock sets the chain running again.
    if (chainGate.isStopped())
    {
        reverbSwitch.settle (reverbOn);

        if (reverbOn)
            reverb.skip (n);

        return;
    }

    // Taken before process: a reverb that was neither on nor running has no tail to wait for.
    const bool ran = reverbSwitch.isRunning() || reverbOn;
    reverbSwitch.process (reverbOn, target, 0, n,
                          [&] (int, int m) { reverb.process (target, m); },
                          [&] { reverb.silence(); });

    const bool tailQuiet = ! ran || reverb.getLastTailPeak() < IdleGate::threshold;
    // The gate is fed true only when idle stopping is allowed and the piece's input, effects and
    // reverb tail were all quiet; chainQuiet is then reset for the next piece.
    chainGate.update (idleStopping && chainQuiet && tailQuiet, n);
    chainQuiet = true;

    // Cleared now, while nothing sounds: a restart only has to run.
    if (chainGate.isStopped())
        silenceEffects();
}

void Lyrn2AudioProcessor::setIdleStopping (bool allowed) noexcept
{
    idleStopping = allowed;
    // The layers' equalisers follow the same permission.
    layerA.setEqualiserStopping (allowed);
    layerB.setEqualiserStopping (allowed);
}

void Lyrn2AudioProcessor::silenceEffects() noexcept
{
    width.silence();
    phaser.silence();
    chorus.silence();
    ensemble1.silence();
    ensemble2.reset();
    reverb.silence();
}

void Lyrn2AudioProcessor::renderLayers (int start, int count)
{
    // The same grid offset the sub-block uses, so each layer's per-step updates land on the
    // processor's grid; e.g. gridOffset 40 and start 30 give 70 mod 64 = 6.
    const int offset = (gridOffset + start) % maxSubBlockSize;
    layerA.setGridOffset (offset);
    layerB.setGridOffset (offset);
    layerA.renderVoices (layerABuffer, start, count);
    layerB.renderVoices (layerBBuffer, start, count);
}

void Lyrn2AudioProcessor::applyMasterGain (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // An unchanged gain is applied flat; a change ramps across this piece only and is then the new
    // starting value.
    if (gain == previousGain)
    {
        buffer.applyGain (0, numSamples, gain);
        return;
    }

    buffer.applyGainRamp (0, numSamples, previousGain, gain);
    previousGain = gain;
}

void Lyrn2AudioProcessor::updatePlayHead()
{
    auto* head = getPlayHead();

    if (head == nullptr)
        return;

    const auto position = head->getPosition();

    if (! position.hasValue())
        return;

    const auto hostBpm = position->getBpm();
    // A host without a tempo, or with zero or a negative one, counts as 120 BPM.
    const double bpm = hostBpm.hasValue() && *hostBpm > 0.0 ? *hostBpm : 120.0;

    // Compared as stored: a tempo that a float cannot hold exactly would
    // otherwise count as a change in every block.
    if (static_cast<float> (bpm) != tempo.load())
        setTempo (static_cast<float> (bpm));

    const bool playing = position->getIsPlaying();

    // On a transport start both layer LFOs restart from phase 0; on a stop without tail-off, both
    // layers' notes are stopped without tail-off and the reverb is reset.
    if (playing != timeInfo.isPlaying)
    {
        if (playing)
        {
            layerA.setLfoPhase (0.0);
            layerB.setLfoPhase (0.0);
        }
        else if (! allowTailOff.load())
        {
            layerA.allNotesOff (0, false);
            layerB.allNotesOff (0, false);
            reverb.reset();
        }

        timeInfo.isPlaying = playing;
    }
}

void Lyrn2AudioProcessor::setTempo (float bpm)
{
    // Nothing but a positive tempo means anything to the units.
    if (! (bpm > 0.0f) || ! std::isfinite (bpm))
        return;

    // Reached only with a finite positive tempo; NaN fails the bpm > 0 test above.
    tempo.store (bpm);

    // Only the audio thread may touch the units; every other thread (the
    // message thread, a host restoring state elsewhere) leaves the job to the
    // next block.
    if (corvane::AudioThread::isCurrent())
    {
        // On the audio thread the units change now and an async update writes the tempo to the
        // settings tree; off it, only the tempo is stored and the job is armed for the next
        // processBlock.
        runTempoJob();
        tempoUpdate.trigger();
    }
    else
    {
        tempoJob.arm();
    }
}

void Lyrn2AudioProcessor::runTempoJob()
{
    // While the host plays, the next play-head reading sees a transport start
    // and restarts both layer LFOs in step with the new tempo.
    timeInfo.isPlaying = false;
    phaser.setTempo (tempo.load());
}

void Lyrn2AudioProcessor::runVoicesIdleJob()
{
    // The reverb is only marked for reset when no key is held on either layer.
    if (! layerA.isAnyKeyDown() && ! layerB.isAnyKeyDown())
        reverb.setResetPending();
}

void Lyrn2AudioProcessor::handleAsyncUpdate()
{
    // Excluding this listener keeps valueTreePropertyChanged from calling setTempo again with the
    // value just stored.
    perInstanceSettings.setPropertyExcludingListener (this, "GLOBAL_TEMPO", static_cast<double> (tempo.load()), nullptr);
}

void Lyrn2AudioProcessor::patchLoaded()
{
    voicesIdleJob.arm();
}

//==============================================================================
void Lyrn2AudioProcessor::setParametersBlocked (juce::StringArray parameterIDs, bool blocked)
{
    // IDs that name no parameter, or a type that cannot be blocked, are skipped.
    for (const auto& id : parameterIDs)
        if (auto* blockable = asBlockable (parameters.getParameter (id)))
            blockable->setBlocked (blocked);
}

bool Lyrn2AudioProcessor::isLayerLfoSynchronised (int layer) const
{
    // Any layer other than 0 reads layer B.
    return (layer == 0 ? layerA : layerB).isLfoSynchronised();
}

bool Lyrn2AudioProcessor::isPhaserSynchronised() const
{
    return phaser.isSynchronised();
}

void Lyrn2AudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto value = tree[property];

    // Only the "user" and "PerInstanceSettings" trees are handled; any other property is ignored.
    if (tree.hasType ("user"))
    {
        if (property == juce::Identifier ("LayerAMidiChannel"))
            layerA.setMidiChannel ((int) value);
        else if (property == juce::Identifier ("LayerBMidiChannel"))
            layerB.setMidiChannel ((int) value);
        else if (property == juce::Identifier ("AllowTailOffOnTransportStop"))
            allowTailOff = (bool) value;
        else if (property == juce::Identifier ("KeyboardMIDIRange"))
        {
            const bool unshifted = (bool) value;
            // True plays notes as sent; false moves them up 12 through the keyboard state's note
            // offset and the note shift in renderSubBlock, and held notes are released on channels
            // 0 to 15 so none is left hanging across the change.
            keyboardMidiRange = unshifted;
            keyboardState.setNoteOffset (unshifted ? 0 : 12);

            keyboardState.allNotesOff();

            for (int channel = 0; channel < 16; ++channel)
            {
                layerA.allNotesOff (channel, false);
                layerB.allNotesOff (channel, false);
            }
        }
    }
    else if (tree.hasType ("PerInstanceSettings"))
    {
        if (property == juce::Identifier ("SOLO_MODE"))
        {
            // -1 leaves both layers audible, 0 keeps only A, 1 keeps only B.
            const int solo = (int) value;
            layerAAudible = solo != 1;
            layerBAudible = solo != 0;
        }
        else if (property == juce::Identifier ("GLOBAL_TEMPO"))
            setTempo (static_cast<float> (static_cast<double> (value)));
        else if (property == juce::Identifier ("ReverbPreset"))
            reverb.applyPreset ((int) value);
        else if (property == juce::Identifier ("PhaserLock"))
            setParametersBlocked (makePhaserParameterIDs(), (bool) value);
        else if (property == juce::Identifier ("ChorusLock"))
            setParametersBlocked (makeChorusParameterIDs(), (bool) value);
        else if (property == juce::Identifier ("EnsembleLock"))
            setParametersBlocked (makeEnsembleParameterIDs(), (bool) value);
        else if (property == juce::Identifier ("ReverbLock"))
            setParametersBlocked (makeReverbParameterIDs(), (bool) value);
    }
}

//==============================================================================
juce::ValueTree Lyrn2AudioProcessor::makeDefaultPerInstanceSettings()
{
    // restorePerInstanceSettings also starts from these, so a chunk lacking a key gets the value
    // set here.
    juce::ValueTree s ("PerInstanceSettings");
    s.setProperty ("GLOBAL_TEMPO", 120, nullptr);
    s.setProperty ("EDIT_MODE", 0, nullptr);
    s.setProperty ("SOLO_MODE", -1, nullptr);
    s.setProperty ("PhaserLock", false, nullptr);
    s.setProperty ("ChorusLock", false, nullptr);
    s.setProperty ("EnsembleLock", false, nullptr);
    s.setProperty ("ReverbLock", false, nullptr);
    s.setProperty ("ReverbPreset", false, nullptr);
    s.setProperty ("BankBrowserVisible", false, nullptr);
    s.setProperty ("isBrowserVisible", false, nullptr);
    s.setProperty ("BrakeMode", false, nullptr);
    return s;
}

void Lyrn2AudioProcessor::setDefaultPerInstanceSettings()
{
    const auto defaults = makeDefaultPerInstanceSettings();

    for (int i = 0; i < defaults.getNumProperties(); ++i)
    {
        const auto name = defaults.getPropertyName (i);
        perInstanceSettings.setProperty (name, defaults[name], nullptr);
    }
}

std::shared_ptr<juce::ValueTree> Lyrn2AudioProcessor::setDefaultUserSettings()
{
    juce::ValueTree user ("user");
    user.setProperty ("width", -1, nullptr);
    user.setProperty ("height", -1, nullptr);
    user.setProperty ("BankBrowserComponentWidth", 1452, nullptr);
    user.setProperty ("BankBrowserComponentHeight", 756, nullptr);
    user.setProperty ("LayerAMidiChannel", "All", nullptr);
    user.setProperty ("LayerBMidiChannel", "All", nullptr);
    user.setProperty ("isBrowserVisible", 0, nullptr);
    user.setProperty ("upbFontSize", 0, nullptr);
    user.setProperty ("ParameterDisplayTimerLength", 2, nullptr);
    user.setProperty ("AllowTailOffOnTransportStop", true, nullptr);
    user.setProperty ("modWheelSensitivity", 0, nullptr);
    user.setProperty ("KeyboardMIDIRange", 0, nullptr);
    user.setProperty ("ElastiqueAlgorithm", 1, nullptr);
    return std::make_shared<juce::ValueTree> (user.createCopy());
}

std::shared_ptr<juce::ValueTree> Lyrn2AudioProcessor::loadUserSettings()
{
    auto user = setDefaultUserSettings();
    const auto file = corvane::getPropsFile();

    if (! file.existsAsFile())
        return user;

    const auto props = corvane::loadCompressedValueTree (file);

    if (! props.isValid())
    {
        // The next save replaces the file: keep what was there first.
        const auto copy = corvane::keepUnreadableCopy (file);
        // An empty File from keepUnreadableCopy means no copy was made, and the message then ends
        // without naming one.
        settingsReadError = "The settings file \"" + file.getFullPathName() + "\" could not be read; the defaults are used"
                            + (copy != juce::File() ? " and a copy of the file was kept as \"" + copy.getFullPathName() + "\"." : juce::String ("."));
        return user;
    }

    // Only the keys the defaults hold are taken: a key this version does not
    // know is dropped, a key the file lacks keeps its default.
    const auto stored = props.getChildWithName ("user");

    // A key the file adds is dropped; a file missing "upbFontSize", say, keeps the default 0.
    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);

        if (user->hasProperty (name))
            user->setProperty (name, stored[name], nullptr);
    }

    return user;
}

void Lyrn2AudioProcessor::saveUserSettings()
{
    juce::ValueTree props ("props");
    props.appendChild (userSettings->createCopy(), nullptr);
    // The file holds three children: the user settings, the patch manager's UPB props and the CC
    // mappings.
    props.appendChild (patchManager.copyUPBPropsForSaving(), nullptr);
    props.appendChild (midiCCManager.getMappings().createCopy(), nullptr);

    const auto file = corvane::getPropsFile();

    // A failed save is reported, not thrown; the in-memory settings stay as they are.
    if (! corvane::saveCompressedValueTree (props, file))
        patchManager.getErrorChannel().report ("The settings could not be saved to \"" + file.getFullPathName() + "\".");
}

//==============================================================================
void Lyrn2AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Every host save also writes the user settings file.
    saveUserSettings();

    {
        const juce::ScopedLock guard (pendingStateLock);

        // While a restore is queued for the message thread the host gets back the chunk it handed
        // over, not the live state that has not yet taken it.
        if (pendingRestores > 0)
        {
            destData = pendingState;
            return;
        }
    }

    juce::ValueTree state ("STATE");
    const auto metadata = patchManager.getCurrentMetadata();

    if (metadata.isValid())
        state.appendChild (metadata.createCopy(), nullptr);

    // The patch's parameter data; the metadata child above appears only when the current metadata
    // is valid.
    state.appendChild (patchManager.getParameterData(), nullptr);
    // A copy: the live tree is the message thread's, and the host may ask
    // from any thread.
    state.appendChild (perInstanceSettings.createCopy(), nullptr);

    if (auto xml = corvane::treeToXml (state))
        copyXmlToBinary (*xml, destData);
}

void Lyrn2AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    juce::String error;
    auto xml = corvane::parseXmlChunk (data, (size_t) sizeInBytes, error);

    if (xml == nullptr)
    {
        // A chunk of ours that does not read is worth telling; bytes of
        // another kind are simply no state of ours.
        if (error.isNotEmpty())
            patchManager.getErrorChannel().report ("The saved state of this instance could not be restored: " + error + ".");

        return;
    }

    // A well-formed chunk with another top-level tag is ignored without a report.
    if (! xml->hasTagName ("STATE"))
        return;

    const auto stateTree = corvane::xmlToTree (*xml);

    // A tree that fails to convert ends the restore without a report.
    if (! stateTree.isValid())
        return;

    juce::ValueTree stored;

    // Per-instance settings come from the chunk's own child; without one, restoreState leaves the
    // live settings as they are.
    if (auto* storedXml = xml->getChildByName ("PerInstanceSettings"))
        stored = corvane::xmlToTree (*storedXml);

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // Without a message manager, on the message thread, or with it locked, the restore runs at
    // once on the calling thread.
    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
    {
        restoreState (stateTree, stored);
        return;
    }

    // Settings listeners and patch listeners are GUI code: the whole restore
    // runs on the message thread, and only if this instance still exists. The
    // host's thread waits a little for it, as hosts read parameters right
    // after a restore; a message thread that is busy (or waits for this one)
    // only delays it, and until then the host asking for the state gets the
    // chunk it handed over.
    {
        const juce::ScopedLock guard (pendingStateLock);
        pendingState.replaceAll (data, (size_t) sizeInBytes);
        // A counter, not a flag: overlapping restores keep the pending chunk, the latest one
        // handed over, until the last of them has run.
        ++pendingRestores;
    }

    // Manual reset, and shared with the callback so it outlives this call if the wait times out.
    auto done = std::make_shared<juce::WaitableEvent> (true);

    const bool posted = juce::MessageManager::callAsync ([weakThis = juce::WeakReference<Lyrn2AudioProcessor> (this), stateTree, stored, done]
    {
        // A processor deleted before the message thread gets here is skipped, but the event is
        // still signalled.
        if (auto* self = weakThis.get())
        {
            self->restoreState (stateTree, stored);

            const juce::ScopedLock guard (self->pendingStateLock);
            if (--self->pendingRestores == 0)
                self->pendingState.reset();
        }

        done->signal();
    });

    if (posted)
    {
        // Waits at most restoreWaitMs; after a timeout the restore still runs later, and the host
        // sees the pending chunk until then.
        done->wait (restoreWaitMs);
    }
    else
    {
        const juce::ScopedLock guard (pendingStateLock);
        // If posting failed the restore never runs, so the count taken above is given back.
        if (--pendingRestores == 0)
            pendingState.reset();
    }
}

void Lyrn2AudioProcessor::restorePerInstanceSettings (const juce::ValueTree& stored)
{
    // Keys the chunk lacks take their defaults (a missing "SOLO_MODE" must not
    // read as 0 and mute layer B); keys it adds are kept.
    auto wanted = makeDefaultPerInstanceSettings();

    for (int i = 0; i < stored.getNumProperties(); ++i)
    {
        const auto name = stored.getPropertyName (i);
        wanted.setProperty (name, stored[name], nullptr);
    }

    auto& live = perInstanceSettings;

    // Backwards, so removing a property does not shift the indices still to be visited.
    for (int i = live.getNumProperties(); --i >= 0;)
    {
        const auto name = live.getPropertyName (i);

        if (! wanted.hasProperty (name))
            live.removeProperty (name, nullptr);
    }

    // Each changed property notifies the listeners, so this processor's lock and solo handling
    // sees the restored values.
    for (int i = 0; i < wanted.getNumProperties(); ++i)
    {
        const auto name = wanted.getPropertyName (i);
        live.setProperty (name, wanted[name], nullptr);
    }
}

void Lyrn2AudioProcessor::restoreState (const juce::ValueTree& stateTree, const juce::ValueTree& storedSettings)
{
    if (storedSettings.isValid())
        restorePerInstanceSettings (storedSettings);

    // A host state holds what the instance had, locked effects included: their
    // parameters follow the chunk too, then the locks hold again.
    const std::pair<const char*, juce::StringArray> locks[] = {
        { "PhaserLock", makePhaserParameterIDs() }, { "ChorusLock", makeChorusParameterIDs() },
        { "EnsembleLock", makeEnsembleParameterIDs() }, { "ReverbLock", makeReverbParameterIDs() } };

    // restorePerInstanceSettings may already have blocked a group through the lock listener;
    // unblocking all four first lets applyPatch set every effect parameter.
    for (const auto& lock : locks)
        setParametersBlocked (lock.second, false);

    patchManager.applyPatch (stateTree);

    for (const auto& lock : locks)
        setParametersBlocked (lock.second, (bool) perInstanceSettings[lock.first]);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The host owns and deletes the returned instance.
    return new Lyrn2AudioProcessor();
}
