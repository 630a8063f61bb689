/*
 * Runs one instrument layer on top of the JUCE synthesiser. MIDI from the processor is filtered by
 * channel and key range and kept in a held-key list that restarts the layer LFO. Sustain and voice
 * stealing are handled here rather than by the base class. Each renderVoices call is one piece of
 * a 64-sample grid step: the layer LFO, the wow and the drift advance only at a step's start, and
 * the voices read them through pointers given in addLayerVoice. The loader's thread hands decoded
 * blocks to the sounds through loadLayerSamples, and a channel change reaches the audio thread
 * only through the killAll flag.
 */
#include "engine/Lyrn2Synthesiser.h"

#include "core/LayerParameterIDs.h"
#include "engine/CDSPLFONoise.h"
#include "engine/Lyrn2Sound.h"
#include "engine/Lyrn2Voice.h"

#include <algorithm>

namespace
{
// rate * 0.015625 is rate / 64, truncated and then doubled: 44100 gives 689, so 1378 steps of 64
// samples, about two seconds. The floor of 1 keeps the division in updateWowAndDrift away from
// zero at tiny or zero rates.
int driftPeriodFor (double rate) noexcept
{
    return juce::jmax (1, 2 * static_cast<int> (rate * 0.015625));
}

// Status 0x93 gives channel 4. Status bytes 0xf0 and above give 0, which never matches a chosen
// channel 1..16. A message with no bytes reads status 0 and counts as channel 1.
int channelOf (const juce::MidiMessage& message) noexcept
{
    const auto status = message.getRawDataSize() > 0 ? message.getRawData()[0] : 0;
    return status >= 0xf0 ? 0 : (status & 0x0f) + 1;
}
} // namespace

Lyrn2Synthesiser::Lyrn2Synthesiser (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree,
                                    juce::ValueTree& perInstanceSettings, kvl::TimeInfo& timeInfo,
                                    Lyrn2_BankManager& bankManager)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f),
      layer (layerIndex), settings (perInstanceSettings), time (timeInfo), banks (bankManager),
      layerLfo (layerIndex, parameterTree),
      equaliser (parameterTree, 44100.0f, layerIndex)
{
    const auto* ids = layerParameterIDs[layer];
    initialiseParameter (lowNote, {}, ids[LayerParam::LowNote]);
    initialiseParameter (highNote, {}, ids[LayerParam::HighNote]);
    initialiseParameter (wowSpeed, {}, ids[LayerParam::WowSpeed]);
    initialiseParameter (wowLevel, {}, ids[LayerParam::WowLevel]);
    initialiseParameter (instability, {}, ids[LayerParam::Instability]);

    // Every note number fits: adding a held key never allocates.
    heldKeys.reserve (128);
    // Holds for 4410 samples (0.1 s at the default 44.1 kHz) until prepare sets the real rate.
    equaliserGate.setHoldSamples ((int) (44100.0 * equaliserHoldSeconds));
}

Lyrn2Synthesiser::~Lyrn2Synthesiser() = default;

//==============================================================================
Lyrn2Voice* Lyrn2Synthesiser::addLayerVoice (Lyrn2Voice* voice)
{
    // These are passed by value, so setDriftSource must come before addLayerVoice; a source set
    // later never reaches voices already added.
    voice->setLayerSources (layerLfo.getOutputBuffer(), &wowValue, driftSource);
    voice->setGridSource (&gridOffset);

    {
        const juce::ScopedLock sl (lock);
        voice->setCurrentPlaybackSampleRate (getSampleRate());
        voices.add (voice);
    }

    const juce::ScopedLock sl (stealLock);
    // Gives findVoiceToSteal room for every voice, so its inserts never allocate on the audio
    // thread.
    stealCandidates.reserve ((size_t) voices.size() + 1);
    return voice;
}

void Lyrn2Synthesiser::collectSoundsAndVoices()
{
    {
        const juce::ScopedLock sl (lock);
        layerSounds.clearQuick();
        layerVoices.clearQuick();

        for (auto* s : sounds)
            if (auto* sound = dynamic_cast<Lyrn2Sound*> (s))
                layerSounds.add (sound);

        for (int i = 0; i < voices.size(); ++i)
            if (auto* voice = dynamic_cast<Lyrn2Voice*> (voices.getUnchecked (i)))
            {
                // Only the first numTimeStretchVoices voices are flagged, and canPlaySound splits
                // the sounds between the two groups by root note. renderVoices renders voice by
                // voice until layerVoices matches voices, so this must run after the last voice is
                // added.
                voice->setTimeStretchVoice (i < Lyrn2Voice::numTimeStretchVoices);
                layerVoices.add (voice);
            }
    }

    const juce::ScopedLock sl (stealLock);
    stealCandidates.reserve ((size_t) voices.size() + 1);
}

void Lyrn2Synthesiser::setMidiChannel (int channel) noexcept
{
    // Only a real change sets the flag. The audio thread consumes it at the start of its next
    // renderVoices call.
    if (midiChannel.exchange (channel) != channel)
        killAll = true;
}

void Lyrn2Synthesiser::prepare (double rate)
{
    setCurrentPlaybackSampleRate (rate);
    equaliser.setSampleRate (static_cast<float> (rate));
    equaliserGate.setHoldSamples ((int) (rate * equaliserHoldSeconds));
}

void Lyrn2Synthesiser::setCurrentPlaybackSampleRate (double rate)
{
    layerLfo.setSampleRate (static_cast<float> (rate));
    wow.setSampleRate (static_cast<float> (rate));
    // A rate change restarts drift from neutral with no step; a new target is drawn after
    // driftPeriod further steps.
    driftPeriod = driftPeriodFor (rate);
    driftCounter = 0;
    drift = 1.0f;
    driftStep = 0.0f;

    juce::Synthesiser::setCurrentPlaybackSampleRate (rate);
}

//==============================================================================
void Lyrn2Synthesiser::handleMidiEvent (const juce::MidiMessage& message)
{
    const int listening = midiChannel.load (std::memory_order_relaxed);

    if (listening != 0 && listening != channelOf (message))
        return;

    if (message.isNoteOn (false))
    {
        const int note = message.getNoteNumber();

        // Notes outside the range never reach the base and are never held. Note-offs skip this
        // check, so a range change cannot leave a note stuck.
        if (static_cast<float> (note) < lowNote.getNextValue() || static_cast<float> (note) > highNote.getNextValue())
            return;

        // Only the first key of a phrase restarts the LFO. A key pressed while another is held
        // leaves its phase running.
        if (heldKeys.empty())
        {
            layerLfo.restart();
            ++lfoRestarts;
        }

        // A repeated note-on adds no second entry. The 128 reserved slots cover every note number.
        if (std::find (heldKeys.begin(), heldKeys.end(), note) == heldKeys.end())
            heldKeys.push_back (note);
        juce::Synthesiser::handleMidiEvent (message);
        return;
    }

    // Accepts a note-on with velocity 0 as well; the note-on test above excludes those, so they
    // arrive here.
    if (message.isNoteOff (true))
    {
        const auto held = std::find (heldKeys.begin(), heldKeys.end(), message.getNoteNumber());

        if (held != heldKeys.end())
            heldKeys.erase (held);
        juce::Synthesiser::handleMidiEvent (message);
        return;
    }

    if (message.isController())
    {
        const int channel = message.getChannel();
        const int controller = message.getControllerNumber();
        const int value = message.getControllerValue();

        switch (controller)
        {
            // A value of 63 reads as up and 64 as down. No controller reaches the base class's
            // controller handling.
            case 64: handleSustainPedal (channel, value >= 64); break;
            case 66: handleSostenutoPedal (channel, value >= 64); break;
            case 67: handleSoftPedal (channel, value >= 64); break;
            default: break;
        }

        // Controllers never end notes here (120 and 123 included).
        for (auto* voice : voices)
            voice->controllerMoved (controller, value);

        return;
    }

    juce::Synthesiser::handleMidiEvent (message);
}

void Lyrn2Synthesiser::noteOff (int channel, int note, float velocity, bool allowTailOff)
{
    // Matches voices by note and channel only: a sound being reloaded must not
    // keep its notes from releasing.
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
    {
        if (voice->getCurrentlyPlayingNote() == note && voice->isPlayingChannel (channel)
            && voice->getCurrentlyPlayingSound() != nullptr)
        {
            // The key is marked up even when a pedal is down, so a later pedal release can find
            // and stop the voice.
            voice->setKeyDown (false);

            if (! (voice->isSustainPedalDown() || voice->isSostenutoPedalDown()))
                stopVoice (voice, velocity, allowTailOff);
        }
    }
}

void Lyrn2Synthesiser::allNotesOff (int channel, bool allowTailOff)
{
    juce::Synthesiser::allNotesOff (channel, allowTailOff);
    // The held keys are forgotten, so the next key restarts the LFO.
    heldKeys.clear(); // keeps its storage
}

void Lyrn2Synthesiser::handleSustainPedal (int, bool isDown)
{
    // Every channel; the base's per-channel pedal state stays clear, so the pedal
    // holds only the keys that were down when it went down.
    const juce::ScopedLock sl (lock);

    for (auto* voice : voices)
    {
        if (isDown)
        {
            // Voices whose key is already up are not latched, even if they are still ringing.
            if (voice->isKeyDown())
                voice->setSustainPedalDown (true);
        }
        else
        {
            voice->setSustainPedalDown (false);

            // Stops with tail-off. A voice held by sostenuto or by its own key keeps sounding.
            if (! (voice->isKeyDown() || voice->isSostenutoPedalDown()))
                stopVoice (voice, 1.0f, true);
        }
    }
}

juce::SynthesiserVoice* Lyrn2Synthesiser::findFreeVoice (juce::SynthesiserSound* soundToPlay, int channel,
                                                         int note, bool stealIfNoneAvailable) const
{
    const juce::ScopedLock sl (lock);

    // The first idle voice in list order wins. Stealing runs only when no idle voice fits.
    for (auto* voice : voices)
        if (! voice->isVoiceActive() && voice->canPlaySound (soundToPlay))
            return voice;

    if (! stealIfNoneAvailable)
        return nullptr;

    auto* stolen = findVoiceToSteal (soundToPlay, channel, note);

    if (auto* layerVoice = dynamic_cast<Lyrn2Voice*> (stolen))
        layerVoice->setStolen();

    return stolen;
}

juce::SynthesiserVoice* Lyrn2Synthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int note) const
{
    const juce::ScopedLock sl (stealLock);

    // Oldest first; the lowest and highest notes still held are protected.
    stealCandidates.clear(); // keeps its storage
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        // Insertion sort that walks back past every candidate started later than this voice.
        // Candidates started at times 5, 9 and then 7 end up ordered 5, 7, 9.
        auto index = stealCandidates.size();

        while (index > 0 && voice->wasStartedBefore (*stealCandidates[index - 1]))
            --index;

        stealCandidates.insert (stealCandidates.begin() + (std::ptrdiff_t) index, voice);

        // Released voices are never protected. Only voices still sounding a key or a pedal count
        // as lowest or highest.
        if (! voice->isPlayingButReleased())
        {
            const int playing = voice->getCurrentlyPlayingNote();

            if (low == nullptr || playing < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || playing > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // With a single unreleased voice only low remains protected. Top is cleared so the fallback
    // below does not return it twice.
    if (top == low)
        top = nullptr;

    // A retriggered note takes the oldest voice on that note, even a protected one.
    for (auto* voice : stealCandidates)
        if (voice->getCurrentlyPlayingNote() == note)
            return voice;

    // Preference after that: released voices, then voices whose key is up, then any unprotected
    // voice, each oldest first.
    for (auto* voice : stealCandidates)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    for (auto* voice : stealCandidates)
        if (voice != low && voice != top && ! voice->isKeyDown())
            return voice;

    for (auto* voice : stealCandidates)
        if (voice != low && voice != top)
            return voice;

    // Only protected voices are left, and the top note goes before the bass. With no candidates at
    // all both are null and nothing is stolen.
    return top != nullptr ? top : low;
}

//==============================================================================
void Lyrn2Synthesiser::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    jassert (numSamples <= maxBlockSize);
    // In release builds a longer block is cut to 64 samples rather than overrunning the voices'
    // fixed buffers.
    numSamples = juce::jmin (numSamples, maxBlockSize);

    // The default of -1 also counts as a step's start, so every call then processes its
    // parameters.
    const bool startsStep = gridOffset <= 0;

    if (startsStep)
        processQueuedParameters (numSamples);

    layerLfo.renderBlock (numSamples, startsStep); // runs its armed tempo job first

    if (killAll.exchange (false))
    {
        // The keys held now may be released on the old channel, which is no
        // longer heard: forgotten, so the next key is a first key again.
        heldKeys.clear();

        for (int i = 0; i < voices.size(); ++i)
        {
            if (auto* voice = getVoice (i))
            {
                voice->setKeyDown (false);
                // The flag is consumed once. Each voice gets a release with tail-off, not a hard
                // cut.
                voice->stopNote (0.0f, true);
            }
        }
    }

    // On the grid the wow moves on by the whole 64-sample step at its start.
    if (startsStep)
        updateWowAndDrift (gridOffset == 0 ? maxBlockSize : numSamples);

    // (the voice list is complete once collectSoundsAndVoices has run)
    if (filtersTogether && layerVoices.size() == voices.size() && layerVoices.size() <= (int) maxVoices)
    {
        // The batched path needs every voice to be a Lyrn2Voice, and at most 64 of them, because
        // soundingVoices and the filter arrays have fixed sizes.
        numSoundingVoices = renderVoicesTogether (buffer, startSample, numSamples);
    }
    else
    {
        numSoundingVoices = 0;

        for (auto* voice : voices)
        {
            voice->renderNextBlock (buffer, startSample, numSamples);
            // Here a voice counts as sounding if it is still active after rendering.
            numSoundingVoices += voice->isVoiceActive() ? 1 : 0;
        }
    }

    renderEqualiser (buffer, startSample, numSamples, startsStep);
}

void Lyrn2Synthesiser::renderEqualiser (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, bool startsStep)
{
    // With no voice sounding the equaliser only rings out its own states (and adds its
    // dither, far below hearing): once that has stayed below the gate's threshold it
    // stops, and the layer's output is exact silence until a voice sounds again.
    const bool silentInput = numSoundingVoices == 0 && IdleGate::peak (buffer, startSample, numSamples) < IdleGate::threshold;

    if (equaliserGate.isStopped())
    {
        // The buffer is left as the voices wrote it, which is below the threshold, and the
        // equaliser is skipped.
        if (silentInput)
        {
            equaliser.skip (numSamples, startsStep);
            return;
        }

        equaliserGate.restart();
    }

    equaliser.process (buffer, startSample, numSamples, startsStep);
    // The gate counts toward stopping only when stopping is allowed and both the input and the
    // equaliser's output stay below the threshold.
    equaliserGate.update (equaliserStopping && silentInput && IdleGate::peak (buffer, startSample, numSamples) < IdleGate::threshold, numSamples);

    if (equaliserGate.isStopped())
        equaliser.silence(); // it restarts from cleared state
}

int Lyrn2Synthesiser::renderVoicesTogether (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Each voice as its renderNextBlock would render it, in voice order, except that the
    // filter stages of all sounding voices run in one go between the two halves, grouped by
    // model. The voices share nothing their filters touch, so the result is the same.
    int numSounding = 0, numFilters = 0, numFilters2 = 0;

    for (auto* voice : layerVoices)
    {
        // A voice with nothing to render this block is neither counted nor given to the filters.
        if (! voice->beginBlock (numSamples))
            continue;

        soundingVoices[(size_t) numSounding++] = voice;

        // Mono blocks use only the left stage.
        for (int channel = 0; channel < (voice->isStereoBlock() ? 2 : 1); ++channel)
        {
            auto& stage = voice->getFilterStage (channel);
            const bool continues = voice->blockContinuesStep(); // as processSelected tells it

            // A stage that is crossing between models is run at once. The others are batched:
            // model 0 into the TrwVCF list, every other model into the OB_Filters list.
            if (stage.isSwitching())
                stage.processSelected (numSamples, continues); // both models, crossed
            else if (stage.getSelected() == 0)
            {
                stage.getFilter1().setContinuesStep (continues);
                blockFilters[(size_t) numFilters++] = &stage.getFilter1();
            }
            else
            {
                stage.getFilter2().setContinuesStep (continues);
                blockFilters2[(size_t) numFilters2++] = &stage.getFilter2();
            }
        }
    }

    TrwVCF::processMany (blockFilters.data(), numFilters, numSamples);
    OB_Filters::processMany (blockFilters2.data(), numFilters2, numSamples);

    // Voices are summed in the same order as in the one-by-one path, so the sums match.
    for (int i = 0; i < numSounding; ++i)
        soundingVoices[(size_t) i]->finishBlock (buffer, startSample, numSamples);

    return numSounding;
}

void Lyrn2Synthesiser::updateWowAndDrift (int numSamples)
{
    // A level of 1 gives a range of 0.98 to 1.02. At drift 1 the frequency is 0.1 Hz with speed 0
    // and 4.0 Hz with speed 1.
    const float w = wowLevel.getNextValue() * 0.02f;
    const float s = wowSpeed.getNextValue();

    // The counter counts calls, which come once per grid step. Every driftPeriod steps a new
    // target, 1 + noise * instability * 0.075, is reached linearly: noise 0.5 and instability 1
    // from drift 1 gives a step of 0.0375 / 1378. With no drift source the target is 1.
    if (++driftCounter >= driftPeriod)
    {
        driftCounter = 0;
        const float noise = driftSource != nullptr ? driftSource->getNextValue (1) : 0.0f;
        driftStep = (noise * instability.getNextValue() * 0.075f + 1.0f - drift) / static_cast<float> (driftPeriod);
    }

    wow.setFrequency (drift * s * 3.9f + 0.1f);
    wow.setRange (1.0f - w, 1.0f + w);
    wowValue = wow.getNextValue (numSamples);

    // Drift moves after the wow has used it, so each call sets the frequency from the previous
    // value.
    drift += driftStep;
}

void Lyrn2Synthesiser::setLfoPhase (double phase)
{
    layerLfo.setPhase (static_cast<float> (phase));
    ++lfoPhaseResets;
}

bool Lyrn2Synthesiser::isAnyKeyDown() const
{
    for (auto* voice : voices)
        if (voice->isKeyDown())
            return true;

    return false;
}

bool Lyrn2Synthesiser::isLfoSynchronised() const
{
    return layerLfo.isSynchronised();
}

//==============================================================================
void Lyrn2Synthesiser::layerBankLoaded (Lyrn2_BankManager* manager, int bankLayer)
{
    // Notifications for other layers are ignored.
    if (manager == nullptr || bankLayer != layer)
        return;

    loadLayerSamples (manager->getLayerSamples (layer));
}

void Lyrn2Synthesiser::loadLayerSamples (juce::OwnedArray<juce::MemoryBlock>& samples)
{
    if (samples.isEmpty())
    {
        for (auto* sound : layerSounds)
            sound->clear();

        return;
    }

    for (int i = 0; i < layerSounds.size(); ++i)
    {
        // Sound i, in collection order, decodes block i. loadSample leaves ownership with the
        // list.
        if (i < samples.size())
            layerSounds.getUnchecked (i)->loadSample (samples.getUnchecked (i));
        else
            layerSounds.getUnchecked (i)->clear();
    }

    // Deletes every block, including those beyond the number of sounds.
    samples.clear (true);
}

void Lyrn2Synthesiser::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    const auto value = tree[property];

    if (tree.hasType ("PerInstanceSettings") && property == juce::Identifier ("GLOBAL_TEMPO"))
    {
        // The var is read as double and then narrowed to float.
        layerLfo.setTempo (static_cast<float> (static_cast<double> (value)));
    }
    else if (tree.hasType ("user") && property == juce::Identifier ("ElastiqueAlgorithm"))
    {
        // Only time-stretch voices get the algorithm; the other voices keep theirs.
        for (auto* voice : layerVoices)
            if (voice->isTimeStretchVoice())
                voice->setTimeStretchAlgorithm (static_cast<int> (value));
    }
}
