#include "engine/CentsToRatioTable.h"

#include "support/LayerRig.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>


using lyrntest::LayerRig;
using lyrn::SampleFile;

namespace
{
/** First index from which |x| stays within tolerance of its final value. */
int settledFrom (const std::vector<float>& x, float tolerance = 1.0e-4f)
{
    const float last = x.back();
    int i = static_cast<int> (x.size());

    while (i > 0 && std::abs (x[static_cast<size_t> (i - 1)] - last) <= tolerance)
        --i;

    return i;
}

juce::MemoryBlock stereoLoop (float leftLevel, float rightLevel)
{
    SampleFile file;
    file.numChannels = 2;
    file.length = 4800;
    file.loopType = 1;
    file.loopStart = 0;
    file.loopEnd = file.length;
    file.value = [=] (int channel, int) { return channel == 0 ? leftLevel : rightLevel; };
    return file.make();
}
} // namespace

TEST (Voice, PitchFollowsTuneDetuneBendAndFileRate)
{
    struct Case
    {
        const char* name;
        double fileRate;
        float tune, detune;
        int wheel;
        int cents; // the whole cents the voice looks up
    };

    const Case cases[] {
        { "at the root", 48000.0, 0.0f, 0.0f, 8192, 0 },
        { "tune +12", 48000.0, 12.0f, 0.0f, 8192, 1200 },
        { "detune -50", 48000.0, 0.0f, -50.0f, 8192, -50 },
        { "wheel up, range 2", 48000.0, 0.0f, 0.0f, 16383, 200 },
        { "wheel at 4096", 48000.0, 0.0f, 0.0f, 4096, -100 }, // bend 0.25
        { "44.1 kHz file", 44100.0, 0.0f, 0.0f, 8192, 0 },
    };

    for (const auto& c : cases)
    {
        LayerRig rig;
        SampleFile file;
        file.sampleRate = c.fileRate;
        file.length = 20000;
        rig.loadEverywhere (file.make());
        rig.set (LayerParam::Tune, c.tune);
        rig.set (LayerParam::Detune, c.detune);
        rig.render (64 * 8); // glides settle

        rig.midi (juce::MidiMessage::pitchWheel (1, c.wheel));
        rig.noteOn (60);
        rig.render (64 * 5); // a playing voice's own glides (detune) settle too

        auto* voice = rig.voicePlaying (60);
        ASSERT_NE (voice, nullptr) << c.name;
        const double frames = (double) centsToRatioTable[c.cents] * c.fileRate / 48000.0;
        EXPECT_NEAR ((double) voice->getOscillator().getIncrement() / (double) TrwSampleOsc::oneFrame, frames, 1.0e-9)
            << c.name;
    }
}

TEST (Voice, EnvelopeAttackSustainReleaseThenFree)
{
    LayerRig rig;
    rig.loadEverywhere (lyrn::makeConstantLoop (0.5f));
    rig.noteOn (64);
    rig.render (64 * 10);

    // Default attack 0.3 -> 0.3^7 x 24.1 s = 253 samples at 48 kHz, then full sustain.
    const auto attack = rig.left;
    const float sustain = attack.back();
    EXPECT_GT (sustain, 0.0f);
    EXPECT_LT (attack[50], 0.25f * sustain);
    EXPECT_NEAR (attack[126], 0.5f * sustain, 0.02f * sustain);
    EXPECT_NEAR (static_cast<float> (settledFrom (attack)), 253.0f, 2.0f);

    rig.noteOff (64);
    rig.render (64 * 4);
    auto* voice = rig.voicePlaying (64);
    ASSERT_NE (voice, nullptr); // the release (253 samples) has just ended
    EXPECT_TRUE (voice->isReleased());
    EXPECT_NEAR (rig.left[126], 0.5f * sustain, 0.02f * sustain);
    EXPECT_NEAR (rig.left[255], 0.0f, 1.0e-6f); // the layer equaliser's guard and dither

    rig.render (64);
    EXPECT_EQ (rig.voicePlaying (64), nullptr);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (Voice, PanLawForMonoAndStereoSamples)
{
    struct Case
    {
        const char* name;
        bool stereo;
        float pan;
        float leftOverRight;
    };

    // Mono: linear, unit sum. Stereo: a balance that folds the attenuated side over.
    const Case cases[] { { "mono 0.25", false, 0.25f, 3.0f },
                         { "mono 0.5", false, 0.5f, 1.0f },
                         { "stereo 0.25", true, 0.25f, (0.5f + 0.5f * 0.25f) / (0.5f * 0.25f) },
                         { "stereo 0.5", true, 0.5f, 0.5f / 0.25f },
                         { "stereo 0.75", true, 0.75f, (0.5f * 0.5f) / (0.25f + 0.5f * 0.5f) } };

    for (const auto& c : cases)
    {
        LayerRig rig;
        rig.loadEverywhere (c.stereo ? stereoLoop (0.5f, 0.25f) : lyrn::makeConstantLoop (0.5f));
        rig.set (LayerParam::Pan, c.pan);
        rig.noteOn (70);
        rig.render (64 * 100); // the pan glides over 1.5 ms of blocks

        EXPECT_NEAR (rig.left.back() / rig.right.back(), c.leftOverRight, 1.0e-3f) << c.name;
    }
}

TEST (Voice, MasterBalanceAttenuatesOneLayer)
{
    LayerRig rig;
    rig.loadEverywhere (lyrn::makeConstantLoop (0.5f));
    rig.noteOn (60);
    rig.render (64 * 10);
    const float full = rig.left.back();

    rig.set ("MasterBalance", 0.5f);
    rig.render (64 * 10);
    EXPECT_NEAR (rig.left.back(), 0.5f * full, 1.0e-4f);

    rig.set ("MasterBalance", -1.0f); // silences layer B only
    rig.render (64 * 10);
    EXPECT_NEAR (rig.left.back(), full, 1.0e-4f);
}

TEST (Voice, StolenVoiceFadesThenPlaysTheStealingNote)
{
    LayerRig rig;
    rig.loadEverywhere (lyrn::makeConstantLoop (0.5f));

    for (int note = 48; note < 96; ++note)
    {
        rig.noteOn (note);
        rig.render (64);
    }

    ASSERT_EQ (rig.activeVoices(), 48); // voices 16 to 63
    auto* second = rig.voicePlaying (49); // the oldest that is neither the lowest nor the highest

    rig.noteOn (96, 0.5f);
    EXPECT_TRUE (second->isKillPending());
    EXPECT_TRUE (second->hasDeferredStart());
    EXPECT_EQ (second->getCurrentlyPlayingNote(), 96);
    EXPECT_EQ (second->getPlayingNote(), 49); // still fading the old note

    rig.render (64 * 5); // the 6 ms fade (288 samples) ends inside the fifth block
    EXPECT_TRUE (second->isKillPending());

    rig.render (64);
    EXPECT_FALSE (second->isKillPending());
    EXPECT_EQ (second->getPlayingNote(), 96);
    EXPECT_NEAR (second->getVelocity(), 0.5f, 0.01f); // as MIDI carries it
    EXPECT_TRUE (second->isAmpEnvelopeActive());
    EXPECT_FALSE (second->isReleased());
    EXPECT_EQ (rig.activeVoices(), 48);
}

TEST (Voice, EnvelopeRatesFollowASampleRateChange)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        LayerRig rig (44100.0);
        rig.set (LayerParam::AmpEnvelopeAttack, 0.5f); // 0.5^7 x 24.1 = 0.188 s
        rig.render (64 * 4);                           // delivered to every voice
        rig.processor.prepareToPlay (rate, 512);

        rig.loadEverywhere (lyrn::makeConstantLoop (0.5f, 4800, rate));
        rig.noteOn (60);
        rig.render (static_cast<int> (rate * 0.25));

        const float expected = Lyrn2Voice::envelopeTime (0.5f) * static_cast<float> (rate);
        EXPECT_NEAR (static_cast<float> (settledFrom (rig.left)), expected, 0.01f * expected) << rate;
    }
}

TEST (Voice, LevelLfoOnAStereoSampleFadesWithTheRelease)
{
    LayerRig rig;
    rig.loadEverywhere (stereoLoop (0.5f, 0.5f));
    rig.set (LayerParam::LFOTarget, 3.0f);
    rig.set (LayerParam::LFOAmount, 3.46f);
    rig.set (LayerParam::LFORate, 10.0f);           // 4800 samples a cycle
    rig.set (LayerParam::AmpEnvelopeRelease, 0.6f); // 0.674 s
    rig.render (64 * 8);

    rig.noteOn (60);
    rig.render (24000);
    const float sustainPeak = *std::max_element (rig.left.begin(), rig.left.end());

    rig.noteOff (60);
    const int release = static_cast<int> (Lyrn2Voice::envelopeTime (0.6f) * 48000.0f);
    rig.render (release - 64);

    // The last 5000 samples of the release (envelope below 0.16) span a whole LFO cycle.
    const float tailPeak = *std::max_element (rig.left.end() - 5000, rig.left.end());
    EXPECT_GT (sustainPeak, 0.0f);
    EXPECT_LT (tailPeak, 0.25f * sustainPeak);
}


// A held voice whose controls stand still stops reading them; every one of them moved while
// it holds (and the pitch wheel) still changes what it plays.
TEST (Voice, AHeldVoiceHearsEveryControlMovedWhileItHolds)
{
    struct Row
    {
        const char* name;
        std::function<void (LayerRig&)> move;
        bool changes = true;
    };

    auto layer = [] (int index, float value) { return [=] (LayerRig& rig) { rig.set (index, value); }; };
    auto global = [] (const char* id, float value) { return [=] (LayerRig& rig) { rig.set (id, value); }; };
    using namespace LayerParam;

    const Row rows[] = {
        { "tune", layer (Tune, 1.0f) },
        { "detune", layer (Detune, 20.0f) },
        { "level", layer (Level, 0.3f) },
        { "pan", layer (Pan, 0.1f) },
        { "pitch bend range", layer (PitchBendRange, 7.0f) },
        { "LFO depth", layer (LFOAmount, 2.5f) },
        { "LFO target", layer (LFOTarget, 1.0f) },
        { "flutter rate", layer (FlutterSpeed, 0.9f) },
        { "flutter level", layer (FlutterLevel, 1.0f) },
        { "filter envelope amount", layer (FilterEnvelopeAmount, 0.9f) },
        { "velocity to filter", layer (VelocityToVCF, 0.9f) },
        { "velocity to volume", layer (VelocityToVolume, 1.0f) },
        { "aftertouch to filter", layer (AftertouchToVCF, 0.9f) },
        { "master tune", global ("MasterTune", 30.0f) },
        { "master balance", global ("MasterBalance", 0.6f) },
        { "pitch wheel", [] (LayerRig& rig) { rig.midi (juce::MidiMessage::pitchWheel (1, 4000)); } },
        { "nothing moved: the two play alike", [] (LayerRig&) {}, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        LayerRig moved, still;

        for (auto* rig : { &moved, &still })
        {
            rig->loadEverywhere (lyrn::makeTone (60));
            rig->set (FilterCutoff, 900.0f);
            rig->set (FilterResonance, 0.5f);
            rig->set (FilterEnvelopeAmount, 0.3f);
            rig->set (LFOAmount, 1.0f);
            rig->set (LFORate, 3.0f);
            rig->set (FlutterLevel, 0.3f);
            rig->set (VelocityToVCF, 0.2f);
            rig->set (VelocityToVolume, 0.5f);
            rig->set (AftertouchToVCF, 0.2f);
            rig->midi (juce::MidiMessage::pitchWheel (1, 12000));
            rig->noteOn (60, 0.6f);
            rig->midi (juce::MidiMessage::channelPressureChange (1, 90));
            rig->render (64 * 60); // every glide settled: the voice holds still
        }

        row.move (moved);
        moved.render (64 * 8);
        still.render (64 * 8);

        float largest = 0.0f;

        for (size_t i = 0; i < moved.left.size(); ++i)
            largest = std::max ({ largest, std::abs (moved.left[i] - still.left[i]), std::abs (moved.right[i] - still.right[i]) });

        EXPECT_EQ (largest > 1.0e-4f, row.changes) << largest;
    }
}

// A playing voice keeps its sound's sample from block to block. A new bank swaps the buffer
// out under it: the voice plays the new one from the next block and, once silent, holds
// neither, so the sound's loader can free the old one.
TEST (Voice, LetsGoOfASwappedOutSampleOnceSilent)
{
    LayerRig rig;
    rig.loadEverywhere (lyrn::makeConstantLoop (0.5f));
    rig.noteOn (64);
    rig.render (64 * 10);
    const float before = rig.left.back();

    auto* sound = rig.synth.getLayerSounds()[64 - 48];
    ReferenceCountedBuffer::Ptr old;
    Lyrn2Sound::SampleInfo info;
    Lyrn2Sound::LoopInfo loop;
    ASSERT_TRUE (sound->tryAcquire (old, info, loop));
    EXPECT_EQ (old->getReferenceCount(), 3); // the sound, the voice and this test

    const auto louder = lyrn::makeConstantLoop (1.0f);
    sound->loadSample (&louder);
    EXPECT_EQ (old->getReferenceCount(), 3); // the sound's retired list, the voice and this test

    rig.render (64);
    EXPECT_NEAR (rig.left.back(), 2.0f * before, 1.0e-3f * before);
    EXPECT_EQ (old->getReferenceCount(), 2);

    rig.noteOff (64);
    rig.render (64 * 6);
    ASSERT_EQ (rig.activeVoices(), 0);

    ReferenceCountedBuffer::Ptr current;
    ASSERT_TRUE (sound->tryAcquire (current, info, loop));
    EXPECT_EQ (current->getReferenceCount(), 2); // the sound and this test
}
