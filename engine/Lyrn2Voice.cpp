#include "engine/Lyrn2Voice.h"

#include "core/LayerParameterIDs.h"
#include "engine/CentsToRatioTable.h"
#include "engine/Lyrn2Sound.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float silentLfo[Lyrn2Voice::maxBlockSize] {};

// The square of the LFO depth's maximum (3.46): full aftertouch drives the depth here.
constexpr float maximumLfoDepth = 11.9716f;

/** A parameter read once per sample: while it holds still, every read gives the same
    value and moves nothing, so the loop reads it once. */
struct PerSampleRead
{
    explicit PerSampleRead (corvane::Parameter& p) noexcept
        : parameter (p), steady (p.isSteady()), held (p.getSteadyValue()) {}

    float next() { return steady ? held : parameter.getNextValue(); }

    corvane::Parameter& parameter;
    const bool steady;
    const float held;
};

// The per-sample loops below in forms the compiler runs four samples at a time: the
// same operations in the same order for every sample as the loops they stand for.

/** The pitch in cents under the LFO, with the brake held. */
void pitchWithLfo (float* __restrict pitch, const float* __restrict lfo, const float* __restrict aftertouch,
                   float brake, float lfoDepth, float towardsMaximum, float basePitch, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float beta = brake * aftertouch[i];
        pitch[i] = (lfoDepth + beta * towardsMaximum) * 100.0f * lfo[i] + basePitch;
    }
}

/** The filter modulation from the envelope run in mod, the aftertouch and, where lfo is not
    null, the LFO, with the brake held; clamped to -1..1 as jlimit (NaN passes). */
void filterDrive (float* __restrict mod, const float* __restrict aftertouch, const float* __restrict lfo,
                  float drive, float aftertouchToFilter, float brake, float lfoTwelfth, int n) noexcept
{
    auto limit = [] (float x) { return x < -1.0f ? -1.0f : (1.0f < x ? 1.0f : x); };

    if (lfo == nullptr)
    {
        for (int i = 0; i < n; ++i)
            mod[i] = limit (drive * mod[i] + aftertouchToFilter * aftertouch[i]);

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float x = drive * mod[i] + aftertouchToFilter * aftertouch[i];
        const float beta = brake * aftertouch[i];
        mod[i] = limit (x + lfo[i] * (lfoTwelfth + beta * (1.0f - lfoTwelfth)));
    }
}

/** A stereo sample's two channels through the envelope, the gain, the stereo balance and the
    layer balance, added to the output. */
void addStereo (float* __restrict outL, float* __restrict outR, const float* __restrict amp,
                const float* __restrict left, const float* __restrict right, float gain, float balance,
                float ll, float lr, float rr, float rl, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float e = amp[i];
        const float sL = e * left[i] * gain;
        const float sR = e * right[i] * gain;
        outL[i] += (ll * sL + lr * sR) * balance;
        outR[i] += (rr * sR + rl * sL) * balance;
    }
}

/** A mono sample through the envelope, the gain, the pan and the layer balance. */
void addMono (float* __restrict outL, float* __restrict outR, const float* __restrict amp, const float* __restrict in,
              float gain, float balance, float pan, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float s = amp[i] * in[i] * gain;
        outL[i] += (1.0f - pan) * s * balance;
        outR[i] += pan * s * balance;
    }
}

} // namespace

//==============================================================================
Lyrn2Voice::Smoother::Smoother (float initial) noexcept
    : target (initial), current (initial), rampTarget (initial)
{
}

void Lyrn2Voice::Smoother::setTarget (float value) noexcept
{
    target.store (value, std::memory_order_relaxed);
    changed.store (true, std::memory_order_release);
}

void Lyrn2Voice::Smoother::reset (float value) noexcept
{
    target.store (value, std::memory_order_relaxed);
    changed.store (false, std::memory_order_relaxed);
    current = rampTarget = value;
    countdown = 0;
}

void Lyrn2Voice::Smoother::setSampleRate (float newRate) noexcept
{
    rate = newRate;
    rampLength = static_cast<int> (std::floor (newRate * rampSeconds));
}

float Lyrn2Voice::Smoother::getNextValue() noexcept
{
    if (changed.load (std::memory_order_relaxed) && changed.exchange (false, std::memory_order_acquire))
    {
        const float t = target.load (std::memory_order_relaxed);

        if (t != rampTarget || std::isnan (t) || std::isnan (rampTarget))
        {
            rampTarget = t;
            countdown = rampLength;

            if (rampLength > 0)
                step = (t - current) / static_cast<float> (rampLength);
            else
                current = t;
        }
    }

    if (countdown <= 0)
        return rampTarget;

    const float value = countdown == 1 ? rampTarget : current + step;
    --countdown;
    current = value;
    return value;
}

bool Lyrn2Voice::Smoother::isSteady() const noexcept
{
    return countdown <= 0 && ! changed.load (std::memory_order_relaxed);
}

void Lyrn2Voice::Smoother::fill (float* dest, int n) noexcept
{
    if (isSteady())
    {
        std::fill (dest, dest + n, rampTarget); // what n steps would return
        return;
    }

    for (int i = 0; i < n; ++i)
        dest[i] = getNextValue();
}

//==============================================================================
Lyrn2Voice::Lyrn2Voice (int layerIndex, juce::AudioProcessorValueTreeState& parameterTree)
    : corvane::AudioProcessorBase (parameterTree, 44100.0f),
      layer (layerIndex),
      oscillator (layerIndex, parameterTree, 44100.0f),
      leftFilter (layerIndex, parameterTree),
      rightFilter (layerIndex, parameterTree),
      timeStretch (parameterTree, &oscillator)
{
    CentsToRatioTable::centre(); // built here, never first on the audio thread

    ampEnvelope.setSampleRate (44100.0);
    filterEnvelope.setSampleRate (44100.0);
    killEnvelope.setSampleRate (44100.0);
    ampEnvelope.setParameters (ampRecord);
    filterEnvelope.setParameters (filterRecord);
    killEnvelope.setParameters (killRecord);

    bindParameters();

    oscillator.setOutputs (oscLeft, oscRight);
    oscillator.setPitchRatios (pitchRatios);
    oscillator.setFlutterSources (&flutterRate, &flutterLevel);

    const std::pair<FilterStage*, std::pair<float*, float*>> stages[] { { &leftFilter, { oscLeft, filteredLeft } },
                                                                        { &rightFilter, { oscRight, filteredRight } } };

    for (const auto& [stage, io] : stages)
    {
        stage->setSampleRate (44100.0f);
        stage->setBuffer (FilterBase::inputBuffer, io.first);
        stage->setBuffer (FilterBase::outputBuffer, io.second);
        stage->setBuffer (FilterBase::modulationBuffer, filterModulation);
        stage->setBuffer (FilterBase::keyTrackFactor, &keyTrackFactor);
    }
}

Lyrn2Voice::~Lyrn2Voice() = default;

void Lyrn2Voice::bindParameters()
{
    const auto* ids = layerParameterIDs[layer];
    using P = VoiceEnvelope::Parameters;

    auto envelopeCallback = [this] (VoiceEnvelope& envelope, P& record, float P::* field, bool isTime)
    {
        return [this, &envelope, &record, field, isTime] (float v)
        {
            setEnvelopeField (envelope, record, field, isTime ? envelopeTime (v) : v);
        };
    };

    initialiseParameter (masterTune, {}, "MasterTune");
    initialiseParameter (masterBalance, {}, "MasterBalance");
    initialiseParameter (pitchBendRange, {}, ids[LayerParam::PitchBendRange]);
    initialiseParameter (tune, {}, ids[LayerParam::Tune]);
    initialiseParameter (detune, {}, ids[LayerParam::Detune]);
    initialiseParameter (pan, {}, ids[LayerParam::Pan]);
    pan.prepareAndReset (0.0015f);
    initialiseParameter (level, {}, ids[LayerParam::Level]);
    initialiseParameter (lfoAmount, {}, ids[LayerParam::LFOAmount]);
    initialiseParameter (lfoTarget, {}, ids[LayerParam::LFOTarget]);
    initialiseParameter (ampAttack, envelopeCallback (ampEnvelope, ampRecord, &P::attack, true), ids[LayerParam::AmpEnvelopeAttack]);
    initialiseParameter (ampDecay, envelopeCallback (ampEnvelope, ampRecord, &P::decay, true), ids[LayerParam::AmpEnvelopeDecay]);
    initialiseParameter (ampSustain, envelopeCallback (ampEnvelope, ampRecord, &P::sustain, false), ids[LayerParam::AmpEnvelopeSustain]);
    initialiseParameter (ampRelease, envelopeCallback (ampEnvelope, ampRecord, &P::release, true), ids[LayerParam::AmpEnvelopeRelease]);
    initialiseParameter (filterAttack, envelopeCallback (filterEnvelope, filterRecord, &P::attack, true), ids[LayerParam::FilterEnvelopeAttack]);
    initialiseParameter (filterDecay, envelopeCallback (filterEnvelope, filterRecord, &P::decay, true), ids[LayerParam::FilterEnvelopeDecay]);
    initialiseParameter (filterSustain, envelopeCallback (filterEnvelope, filterRecord, &P::sustain, false), ids[LayerParam::FilterEnvelopeSustain]);
    initialiseParameter (filterRelease, envelopeCallback (filterEnvelope, filterRecord, &P::release, true), ids[LayerParam::FilterEnvelopeRelease]);
    initialiseParameter (filterEnvelopeAmount, {}, ids[LayerParam::FilterEnvelopeAmount]);
    initialiseParameter (filterTracking, [this] (float v) { updateKeyTrack (v); }, ids[LayerParam::FilterTracking]);
    initialiseParameter (velocityToVCF, {}, ids[LayerParam::VelocityToVCF]);
    initialiseParameter (velocityToVolume, {}, ids[LayerParam::VelocityToVolume]);
    initialiseParameter (aftertouchToVCF, {}, ids[LayerParam::AftertouchToVCF]);
    initialiseParameter (aftertouchToBrake, {}, ids[LayerParam::AftertouchToBrake]);
    initialiseParameter (flutterSpeedParameter, {}, ids[LayerParam::FlutterSpeed]);
    initialiseParameter (flutterLevelParameter, {}, ids[LayerParam::FlutterLevel]);

    // Start from the parameters' present values rather than the construction
    // records, so a voice is right before its parameters first change.
    for (auto* p : { &ampAttack, &ampDecay, &ampSustain, &ampRelease, &filterAttack, &filterDecay, &filterSustain, &filterRelease })
        p->onChange (p->getCurrentValue());
}

void Lyrn2Voice::setEnvelopeField (VoiceEnvelope& envelope, VoiceEnvelope::Parameters& record,
                                   float VoiceEnvelope::Parameters::* field, float value)
{
    record.*field = value;
    envelope.setParameters (record);
}

float Lyrn2Voice::envelopeTime (float x) noexcept
{
    const float x7 = std::pow (x, 7.0f);
    return static_cast<float> (static_cast<double> (x7) * 24.1);
}

float Lyrn2Voice::wheelToBend (int position) noexcept
{
    const float fraction = static_cast<float> (position) / 16383.0f;
    const double steps = std::round (static_cast<double> (fraction) / 0.0001);
    return static_cast<float> (steps * 0.0001);
}

void Lyrn2Voice::updateKeyTrack (float tracking) noexcept
{
    if (tracking == keyTrackValue)
        return;

    keyTrackValue = tracking;
    const float octaves = static_cast<float> (noteOffset) / 12.0f;
    const auto exponent = static_cast<float> (static_cast<double> (octaves) * (static_cast<double> (tracking) * 0.01));
    keyTrackFactor = std::pow (2.0f, exponent);
}

void Lyrn2Voice::setLayerSources (const float* lfo, const float* wow, CDSPLFONoise* drift)
{
    lfoBuffer = lfo;
    wowValue = wow;
    driftSource = drift;
    oscillator.setWowSource (wow);
    oscillator.setDriftSource (drift);
}

void Lyrn2Voice::setTimeStretchAlgorithm (int mode)
{
    timeStretchMode = mode;

    if (timeStretchVoice)
        timeStretch.rebuildForAlgorithm (mode);
}

void Lyrn2Voice::updateAllParameters (int numSamples)
{
    processQueuedParameters (numSamples);
    leftFilter.processQueuedParameters (numSamples);
    rightFilter.processQueuedParameters (numSamples);
}

//==============================================================================
bool Lyrn2Voice::canPlaySound (juce::SynthesiserSound* sound)
{
    const auto* s = dynamic_cast<const Lyrn2Sound*> (sound);

    if (s == nullptr)
        return false;

    return timeStretchVoice ? s->getRootNote() < timeStretchRootLimit
                            : s->getRootNote() >= timeStretchRootLimit;
}

void Lyrn2Voice::startNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    if (killPending)
    {
        if (killEnvelope.isActive())
        {
            // Starts when the fade ends.
            deferred = { true, midiNoteNumber, newVelocity, pitchWheelPosition, false };
            return;
        }

        killPending = false;
        deferred.pending = false;
    }

    beginNote (midiNoteNumber, newVelocity, sound, pitchWheelPosition);
}

void Lyrn2Voice::beginNote (int midiNoteNumber, float newVelocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    if (midiNoteNumber > 0)
    {
        noteOffset = midiNoteNumber - 60;
        keyTrackValue = -1.0f; // force the factor for the new note
        updateKeyTrack (filterTracking.getCurrentValue());
        playingNote = midiNoteNumber;
    }

    currentSound = dynamic_cast<Lyrn2Sound*> (sound);
    velocity = newVelocity;
    block.valid = false; // a note started inside a grid step reads its own block values
    noteStarted = true;

    // A change of filter model made while the voice was silent has nothing to cross from.
    leftFilter.endSwitch();
    rightFilter.endSwitch();
    oscillator.setSound (currentSound);

    usesTimeStretch = timeStretchVoice && currentSound != nullptr && currentSound->getRootNote() < timeStretchRootLimit;

    float x = wheelToBend (pitchWheelPosition);

    if (x < 0.0f || x > 1.0f)
        x = 0.5f;

    bend.reset (x);
    aftertouch.reset (0.0f);

    ampEnvelope.reset();
    ampEnvelope.noteOn();
    ampReleased = false;
    filterEnvelope.reset();
    filterEnvelope.noteOn();
    filterReleased = false;

    oscillator.prepare (voiceSampleRate);
    oscillator.setReadPosition (0);

    // Never true for the instrument's sounds (checked where their roots are set):
    // a rebuild on another thread may be freeing this wrapper.
    if (usesTimeStretch)
        if (auto* wrapper = timeStretch.getActive())
            wrapper->reset();
}

void Lyrn2Voice::releaseEnvelopes() noexcept
{
    if (! ampReleased)
    {
        ampEnvelope.noteOff();
        filterEnvelope.noteOff();
        ampReleased = true;
        filterReleased = true;
    }
}

void Lyrn2Voice::stopNote (float, bool allowTailOff)
{
    if (! isVoiceActive())
    {
        // Nothing sounds: an idle voice needs no fade, and one started later
        // must not wait for it.
        clearCurrentNote();
        return;
    }

    if (allowTailOff)
    {
        if (killPending && deferred.pending)
            deferred.releaseAfterStart = true; // its key went up before it could start
        else
            releaseEnvelopes();

        return;
    }

    if (! killEnvelope.isActive())
        killEnvelope.noteOn();

    killPending = true;
    deferred.pending = false; // a cut cancels a note still waiting; a new start records it again
    killEnvelope.noteOff();

    if (! ampReleased)
    {
        ampEnvelope.noteOff();
        ampReleased = true;
    }
}

void Lyrn2Voice::pitchWheelMoved (int newPitchWheelValue)
{
    bend.setTarget (wheelToBend (newPitchWheelValue));
    lastPitchWheel = newPitchWheelValue;
}

void Lyrn2Voice::controllerMoved (int, int) {}

void Lyrn2Voice::aftertouchChanged (int newAftertouchValue)
{
    aftertouch.setTarget (static_cast<float> (newAftertouchValue) / 127.0f);
}

void Lyrn2Voice::channelPressureChanged (int newChannelPressureValue)
{
    aftertouch.setTarget (static_cast<float> (newChannelPressureValue) / 127.0f);
}

void Lyrn2Voice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    if (newRate <= 0.0)
        return;

    voiceSampleRate = static_cast<float> (newRate);
    setSampleRate (voiceSampleRate);

    ampEnvelope.setSampleRate (newRate);
    filterEnvelope.setSampleRate (newRate);
    killEnvelope.setSampleRate (newRate);
    killEnvelope.setParameters (killRecord);
    killEnvelope.reset();

    // Envelope rates are per sample: recompute them at the new rate now.
    ampEnvelope.setParameters (ampRecord);
    filterEnvelope.setParameters (filterRecord);

    leftFilter.setSampleRate (voiceSampleRate);
    rightFilter.setSampleRate (voiceSampleRate);
    oscillator.prepare (voiceSampleRate);

    if (timeStretchVoice)
        timeStretch.rebuildForSampleRate (voiceSampleRate);

    bend.setSampleRate (voiceSampleRate);
    aftertouch.setSampleRate (voiceSampleRate);
}

//==============================================================================
void Lyrn2Voice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    jassert (numSamples <= maxBlockSize);
    const int n = juce::jmin (numSamples, maxBlockSize);

    if (! beginBlock (n))
        return;

    leftFilter.processSelected (n, continuesStep);

    if (isStereoBlock())
        rightFilter.processSelected (n, continuesStep);

    finishBlock (outputBuffer, startSample, n);
}

bool Lyrn2Voice::beginBlock (int n)
{
    // A piece that continues a grid step renders with the step's block values
    // and leaves the lifecycle to the step's start, as one call over the whole
    // step would. A note started inside a step takes its values there, for the
    // rest of the step; a voice silent at the step's start stays so until a note
    // starts, so pieces cut by host blocks move nothing.
    const int offset = gridOffset != nullptr ? *gridOffset : -1;
    const bool insideStep = offset > 0;
    continuesStep = block.valid && insideStep;
    std::uint32_t changes = 0;

    if (! continuesStep)
    {
        if (insideStep && ! noteStarted)
            return false;

        // An idle voice that had nothing left to do, with no parameter moved since,
        // would only repeat its last pass: 128 of them cost most of an idle instance.
        changes = corvane::Parameter::getChangeCount();

        if (idleSettled && changes == idleSince && ! killPending && ! ampEnvelope.isActive())
            return false;

        // Likewise a held voice whose mirrors all held still when it last read them, with
        // none moved since: reading them again gives the values it has.
        heldSettled = heldSettled && block.valid && changes == heldSince && ! killPending && ! noteStarted
                   && ampEnvelope.isActive() && bend.isSteady() && hasNothingQueued()
                   && leftFilter.hasNothingQueued() && rightFilter.hasNothingQueued();
    }

    if (! continuesStep && ! heldSettled)
    {
        idleSettled = false;
        block.valid = false;
        updateAllParameters (n);

        const float t = tune.getNextValue();
        const float depthA = lfoAmount.getNextValue();
        block.lfoDepth = depthA * lfoAmount.getNextValue();
        const float m = masterTune.getNextValue();
        const float b = masterBalance.getNextValue();

        if (killPending)
        {
            if (! killEnvelope.isActive())
            {
                killPending = false;
                ampEnvelope.reset();

                if (deferred.pending && getCurrentlyPlayingSound() != nullptr)
                {
                    const auto start = deferred;
                    deferred = {};
                    beginNote (start.note, start.velocity, getCurrentlyPlayingSound().get(), start.pitchWheel);

                    if (start.releaseAfterStart)
                        releaseEnvelopes();
                }

                deferred = {};
                stolen = false;
                // A voice without a waiting note renders this block silent and is freed next time.
            }
        }
        else if (! ampEnvelope.isActive())
        {
            noteStarted = false;
            clearCurrentNote();
            oscillator.releaseSample();
            idleSettled = hasNothingQueued() && leftFilter.hasNothingQueued() && rightFilter.hasNothingQueued()
                       && tune.isSteady() && lfoAmount.isSteady() && masterTune.isSteady() && masterBalance.isSteady();
            idleSince = changes;
            return false;
        }

        noteStarted = false;

        if (n <= 0)
            return false;

        const float bendValue = bend.getNextValue();
        bendCents = static_cast<float> (static_cast<double> (pitchBendRange.getNextValue()) * 100.0
                                        * static_cast<double> (bendRange.convertFrom0to1 (bendValue)));

        const float d = juce::jlimit (-50.0f, 50.0f, detune.getNextValue());
        block.basePitch = t * 100.0f + d + bendCents + m;
        block.lfoTargetIndex = static_cast<int> (lfoTarget.getNextValue());

        flutterRate = flutterSpeedParameter.getNextValue();
        flutterLevel = flutterLevelParameter.getNextValue();

        block.filterDrive = juce::jmin (1.0f, velocity * velocityToVCF.getNextValue() + filterEnvelopeAmount.getNextValue());
        block.aftertouchToFilter = aftertouchToVCF.getNextValue();

        const float velocityToLevel = velocityToVolume.getNextValue();
        block.gain = (velocityToLevel * velocity + (1.0f - velocityToLevel)) * 0.2f * juce::jlimit (0.0f, 1.0f, level.getNextValue());
        block.balance = layer == 0 ? 1.0f - juce::jlimit (0.0f, 1.0f, b)
                                   : 1.0f + juce::jlimit (-1.0f, 0.0f, b);
        block.pan = juce::jlimit (0.0f, 1.0f, pan.getNextValue());
        block.valid = true;

        heldSettled = bend.isSteady() && tune.isSteady() && lfoAmount.isSteady() && masterTune.isSteady()
                   && masterBalance.isSteady() && pitchBendRange.isSteady() && detune.isSteady() && lfoTarget.isSteady()
                   && flutterSpeedParameter.isSteady() && flutterLevelParameter.isSteady() && velocityToVCF.isSteady()
                   && filterEnvelopeAmount.isSteady() && aftertouchToVCF.isSteady() && velocityToVolume.isSteady()
                   && level.isSteady() && pan.isSteady();
        heldSince = changes;
    }

    if (n <= 0)
        return false;

    lfo = lfoBuffer != nullptr ? lfoBuffer : silentLfo;
    const float lfoDepth = block.lfoDepth;
    const int lfoTargetIndex = block.lfoTargetIndex;

    aftertouch.fill (aftertouchLevels, n);

    const float* cents = CentsToRatioTable::centre();

    if (lfoTargetIndex == 0)
    {
        PerSampleRead brake (aftertouchToBrake);
        float pitch[maxBlockSize];
        const float towardsMaximum = maximumLfoDepth - lfoDepth;
        const float basePitch = block.basePitch;

        if (brake.steady)
            pitchWithLfo (pitch, lfo, aftertouchLevels, brake.held, lfoDepth, towardsMaximum, basePitch, n);
        else
            for (int i = 0; i < n; ++i)
            {
                const float beta = brake.next() * aftertouchLevels[i];
                pitch[i] = (lfoDepth + beta * towardsMaximum) * 100.0f * lfo[i] + basePitch;
            }

        CentsToRatioTable::interpolateMany (cents, pitch, pitchRatios, n);
    }
    else
    {
        std::fill (pitchRatios, pitchRatios + n, CentsToRatioTable::interpolate (cents, block.basePitch));
    }

    // The envelopes multiply a run of ones: the same values as sample by sample, without a
    // per-sample state dispatch while an envelope holds its sustain.
    std::fill (ampLevels, ampLevels + n, 1.0f);

    if (killPending)
        killEnvelope.applyTo (ampLevels, n);

    ampEnvelope.applyTo (ampLevels, n);

    std::fill (filterModulation, filterModulation + n, 1.0f);
    filterEnvelope.applyTo (filterModulation, n);

    // On the grid the speed is set for the rest of the step whatever piece of it
    // this call renders.
    oscillator.render (n, continuesStep ? 0 : (offset >= 0 ? maxBlockSize - offset : n));

    PerSampleRead brake (aftertouchToBrake);

    if (lfoTargetIndex == 1 && ! brake.steady)
    {
        for (int i = 0; i < n; ++i)
        {
            float x = block.filterDrive * filterModulation[i] + block.aftertouchToFilter * aftertouchLevels[i];
            const float beta = brake.next() * aftertouchLevels[i];
            x += lfo[i] * (lfoDepth / 12.0f + beta * (1.0f - lfoDepth / 12.0f));
            filterModulation[i] = juce::jlimit (-1.0f, 1.0f, x);
        }
    }
    else
    {
        filterDrive (filterModulation, aftertouchLevels, lfoTargetIndex == 1 ? lfo : nullptr, block.filterDrive,
                     block.aftertouchToFilter, brake.held, lfoDepth / 12.0f, n);
    }

    return true;
}

void Lyrn2Voice::finishBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int n)
{
    const bool stereo = isStereoBlock();
    const float gain = block.gain;
    const float balance = block.balance;
    const float p0 = block.pan;
    const float lfoDepth = block.lfoDepth;
    const int lfoTargetIndex = block.lfoTargetIndex;

    if (outputBuffer.getNumChannels() < 2)
        return;

    float* outL = outputBuffer.getWritePointer (0, startSample);
    float* outR = outputBuffer.getWritePointer (1, startSample);

    PerSampleRead brake (aftertouchToBrake);

    auto lfoTerm = [&] (int i)
    {
        const float beta = brake.next() * aftertouchLevels[i];
        return lfo[i] * (lfoDepth / 12.0f + beta * (1.0f - lfoDepth / 12.0f));
    };

    if (! stereo && lfoTargetIndex != 2 && lfoTargetIndex != 3)
    {
        addMono (outL, outR, ampLevels, filteredLeft, gain, balance, p0, n);
        return;
    }

    if (! stereo)
    {
        for (int i = 0; i < n; ++i)
        {
            const float e = ampLevels[i];
            float s = e * filteredLeft[i] * gain;

            if (lfoTargetIndex == 3)
                s = (e + juce::jlimit (0.0f, 1.0f, lfoTerm (i) * e)) * filteredLeft[i] * gain;

            const float p = lfoTargetIndex == 2 ? juce::jlimit (0.0f, 1.0f, p0 + lfoTerm (i)) : p0;
            outL[i] += (1.0f - p) * s * balance;
            outR[i] += p * s * balance;
        }

        return;
    }

    // The stereo balance is set once per step, from the step's first sample.
    if (! continuesStep)
    {
        const float p = lfoTargetIndex == 2 ? juce::jlimit (0.0f, 1.0f, p0 + lfoTerm (0)) : p0;
        block.ll = 1.0f; block.lr = 0.0f; block.rr = 1.0f; block.rl = 0.0f;

        if (p < 0.5f)
        {
            block.lr = 1.0f - 2.0f * p;
            block.rr = 2.0f * p;
        }
        else if (p > 0.5f)
        {
            block.ll = 2.0f - 2.0f * p;
            block.rl = 2.0f * p - 1.0f;
        }
    }

    const float ll = block.ll, lr = block.lr, rr = block.rr, rl = block.rl;

    if (lfoTargetIndex != 3)
    {
        addStereo (outL, outR, ampLevels, filteredLeft, filteredRight, gain, balance, ll, lr, rr, rl, n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        float e = ampLevels[i];

        // The level LFO rides on the envelope, as for a mono sample, so releases
        // and the kill fade reach silence.
        if (lfoTargetIndex == 3)
            e += juce::jlimit (0.0f, 1.0f, lfoTerm (i) * ampLevels[i]);

        const float sL = e * filteredLeft[i] * gain;
        const float sR = e * filteredRight[i] * gain;
        outL[i] += (ll * sL + lr * sR) * balance;
        outR[i] += (rr * sR + rl * sL) * balance;
    }
}
