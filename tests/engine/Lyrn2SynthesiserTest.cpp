/*
 * Checks note handling in Lyrn2Synthesiser through the LayerRig harness, which feeds MIDI and
 * renders blocks. The checks cover MIDI channel filtering, the key range, held keys, LFO restarts
 * and the sustain pedal. They also cover voice stealing with its deferred starts, sounds that are
 * still loading, bank hand-over, the time-stretch setting and wow and drift timing. Most tests use
 * a Layer fixture whose sounds all hold a constant loop, so they can read a voice's state through
 * voicePlaying without the sample mattering.
 */
#include "support/LayerRig.h"
#include "tools/SampleFiles.h"

#include <gtest/gtest.h>

using lyrntest::LayerRig;

namespace
{
// Each helper looks up the voice playing the note. Releasing and holding differ only in the
// voice's released flag, and a missing voice counts as neither.
struct Layer : LayerRig
{
    Layer() { loadEverywhere (lyrn::makeConstantLoop (0.5f)); }

    bool sounds (int note) const { return voicePlaying (note) != nullptr; }
    bool releasing (int note) const { auto* v = voicePlaying (note); return v != nullptr && v->isReleased(); }
    bool holding (int note) const { auto* v = voicePlaying (note); return v != nullptr && ! v->isReleased(); }
};
} // namespace

TEST (Synthesiser, ChannelFilter)
{
    Layer layer;
    layer.synth.setMidiChannel (3);
    // Renders so that the channel setting is applied before any note arrives.
    layer.render (64); // the change releases nothing that sounds yet

    layer.noteOn (60, 1.0f, 2);
    EXPECT_FALSE (layer.sounds (60));
    layer.noteOn (60, 1.0f, 3);
    EXPECT_TRUE (layer.sounds (60));
    layer.noteOff (60, 2); // wrong channel: dropped
    EXPECT_TRUE (layer.holding (60));

    layer.synth.setMidiChannel (3); // same channel: nothing happens
    layer.render (64);
    EXPECT_TRUE (layer.holding (60));

    layer.synth.setMidiChannel (0); // a change releases every voice in the next sub-block
    EXPECT_TRUE (layer.holding (60));
    layer.render (64);
    EXPECT_TRUE (layer.releasing (60));
    // The key-down flag on voice 16 is cleared along with the release.
    EXPECT_FALSE (layer.synth.getVoice (16)->isKeyDown());
}

TEST (Synthesiser, KeyRangeAndHeldKeys)
{
    Layer layer;
    // The range is inclusive at both ends, so the cases test 59, 60, 72 and 73.
    layer.set (LayerParam::LowNote, 60.0f);
    layer.set (LayerParam::HighNote, 72.0f);
    layer.render (64);

    struct Case { int note; bool plays; };
    const Case cases[] { { 59, false }, { 60, true }, { 72, true }, { 73, false } };

    for (const auto& c : cases)
    {
        layer.noteOn (c.note);
        EXPECT_EQ (layer.sounds (c.note), c.plays) << c.note;
    }

    // Out-of-range notes are not counted as held: 59 and 73 are absent.
    EXPECT_EQ (layer.synth.getHeldKeys(), (std::vector<int> { 60, 72 }));
    EXPECT_EQ (layer.synth.getLfoRestartCount(), 1); // first key only

    // A note-off for 73, which never started, changes nothing.
    layer.noteOff (73);
    layer.noteOff (60);
    layer.noteOff (72);
    EXPECT_TRUE (layer.synth.getHeldKeys().empty());
    layer.noteOn (65);
    EXPECT_EQ (layer.synth.getLfoRestartCount(), 2); // all keys were up
}

TEST (Synthesiser, SustainHoldsOnlyKeysDownWhenPressed)
{
    Layer layer;
    layer.noteOn (60);
    layer.noteOn (64);
    // The pedal goes down after 60 and 64 but before 67, so only 60 and 64 are held through their
    // note-offs.
    layer.midi (juce::MidiMessage::controllerEvent (1, 64, 127));
    layer.noteOn (67);

    for (int note : { 60, 64, 67 })
        layer.noteOff (note);

    EXPECT_TRUE (layer.holding (60));
    EXPECT_TRUE (layer.holding (64));
    EXPECT_TRUE (layer.releasing (67));

    // Controllers never end notes here, not even all-notes-off.
    layer.midi (juce::MidiMessage::allNotesOff (1));
    layer.midi (juce::MidiMessage::allSoundOff (1));
    EXPECT_TRUE (layer.holding (60));

    // Lifting the pedal releases the keys it held.
    layer.midi (juce::MidiMessage::controllerEvent (1, 64, 0));
    EXPECT_TRUE (layer.releasing (60));
    EXPECT_TRUE (layer.releasing (64));
}

TEST (Synthesiser, StealsSameNoteThenOldestReleasedUnprotected)
{
    Layer layer;

    // Notes 48 to 95 fill 48 voices with every note still down.
    for (int note = 48; note < 96; ++note)
        layer.noteOn (note);

    ASSERT_EQ (layer.activeVoices(), 48);

    // Retriggering a sounding note takes that note's own voice.
    auto* voice70 = layer.voicePlaying (70);
    layer.noteOn (70);
    EXPECT_TRUE (voice70->isKillPending());
    EXPECT_TRUE (voice70->hasDeferredStart());

    // Otherwise the oldest released voice that is neither the lowest nor the highest.
    layer.noteOff (52);
    layer.noteOff (50);
    auto* voice50 = layer.voicePlaying (50);
    layer.noteOn (96);
    EXPECT_TRUE (voice50->isKillPending());
    // The voice already reports the stealing note while it still fades the old one.
    EXPECT_EQ (voice50->getCurrentlyPlayingNote(), 96);
    EXPECT_TRUE (layer.voicePlaying (52)->isReleased()); // younger: kept
}

TEST (Synthesiser, ShortNoteOnAStolenVoiceDoesNotHang)
{
    Layer layer;

    for (int note = 48; note < 96; ++note)
        layer.noteOn (note);

    // With no voice released, the voice for 49 is the one the new note takes.
    auto* stolen = layer.voicePlaying (49);
    layer.noteOn (96);
    layer.render (64);
    // The note-off lands while the start is still deferred behind the fade.
    layer.noteOff (96); // released inside the 6 ms fade
    EXPECT_TRUE (stolen->hasDeferredStart());

    layer.render (64 * 20);
    // Eight hundred more samples leave the voice free rather than stuck on the cancelled note, so
    // 47 voices remain.
    EXPECT_FALSE (stolen->isVoiceActive());
    EXPECT_EQ (layer.voicePlaying (96), nullptr);
    EXPECT_EQ (layer.activeVoices(), 47);
}

TEST (Synthesiser, NoteRightAfterAllNotesOffIsNotLost)
{
    // A layer whose every voice is fading: the new note waits for a fade.
    {
        Layer layer;

        for (int note = 48; note < 96; ++note)
            layer.noteOn (note);

        // Fades every sounding voice at once, so no idle voice is left for the next note.
        layer.synth.allNotesOff (0, false);
        layer.noteOn (60);
        layer.render (64 * 10);
        ASSERT_TRUE (layer.holding (60));
        EXPECT_EQ (layer.activeVoices(), 1);
        // After 640 samples the new note is audible, not lost behind the fades.
        EXPECT_GT (layer.left.back(), 0.0f);
    }

    // Idle voices take no fade at all: the note starts at once.
    {
        Layer layer;
        layer.noteOn (62);
        layer.synth.allNotesOff (0, false);
        layer.noteOn (60);
        // With idle voices at hand, voice 17 is not put through a kill fade for this note.
        EXPECT_FALSE (layer.synth.getLayerVoices()[17]->isKillPending());
        layer.render (64 * 10);
        EXPECT_TRUE (layer.holding (60));
        EXPECT_FALSE (layer.sounds (62));
    }
}

TEST (Synthesiser, LoadingSoundStartsNothingButStillReleases)
{
    Layer layer;
    layer.noteOn (60);
    layer.render (64);

    auto* sound = layer.synth.getLayerSounds()[60 - 48];
    // A null block leaves this sound reporting that it is loading.
    sound->loadSample (static_cast<const juce::MemoryBlock*> (nullptr)); // stays "loading"
    ASSERT_TRUE (sound->isLoading());

    layer.noteOff (60);
    // A note-off still reaches a voice whose sound is loading.
    EXPECT_TRUE (layer.releasing (60));

    layer.render (64 * 10);
    layer.noteOn (60);
    // No new note starts while the sound is loading.
    EXPECT_FALSE (layer.sounds (60));

    const auto image = lyrn::makeConstantLoop (0.25f);
    sound->loadSample (&image);
    layer.noteOn (60);
    EXPECT_TRUE (layer.holding (60));
}

TEST (Synthesiser, BankHandOverFillsSoundsInRootOrder)
{
    LayerRig rig;
    auto& samples = rig.processor.getBankManager().getLayerSamples (0);

    // Thirty blocks, each a 100-frame loop, are queued for layer 0.
    for (int i = 0; i < 30; ++i)
        samples.add (new juce::MemoryBlock (lyrn::makeConstantLoop (0.1f, 100)));

    // Layer 1's notice leaves layer 0's list and sounds untouched.
    rig.synth.layerBankLoaded (&rig.processor.getBankManager(), 1); // the other layer's news
    EXPECT_TRUE (rig.synth.getLayerSounds()[0]->isEmpty());
    EXPECT_EQ (samples.size(), 30);

    rig.synth.layerBankLoaded (&rig.processor.getBankManager(), 0);
    // The hand-over takes every block out of the list.
    EXPECT_TRUE (samples.isEmpty());

    for (auto* sound : rig.synth.getLayerSounds())
        EXPECT_EQ (sound->isEmpty(), sound->getRootNote() > 77) << sound->getRootNote();

    // The list is now empty, so this hand-over empties every sound.
    rig.synth.layerBankLoaded (&rig.processor.getBankManager(), 0); // empty list: every sound emptied
    EXPECT_TRUE (rig.synth.getLayerSounds()[0]->isEmpty());
}

TEST (Synthesiser, TimeStretchAlgorithmReachesOnlyTimeStretchVoices)
{
    LayerRig rig;
    rig.processor.getUserSettings()->setProperty ("ElastiqueAlgorithm", 2, nullptr);
    const auto& voices = rig.synth.getLayerVoices();
    ASSERT_EQ (voices.size(), 64);

    for (int i = 0; i < voices.size(); ++i)
    {
        // Only the first 16 of the 64 voices stretch time, and only they take the setting of 2.
        // The others keep 1.
        EXPECT_EQ (voices[i]->isTimeStretchVoice(), i < 16) << i;
        EXPECT_EQ (voices[i]->getTimeStretchAlgorithm(), i < 16 ? 2 : 1) << i;
    }
}

TEST (Synthesiser, WowAndDriftTiming)
{
    struct Case { double rate; int driftPeriod; };

    for (const auto& c : { Case { 44100.0, 1378 }, Case { 48000.0, 1500 } })
    {
        LayerRig rig (c.rate);
        // Both periods match the sample rate divided by 32 and truncated: 44100 / 32 = 1378.125
        // gives 1378, and 48000 / 32 = 1500.
        EXPECT_EQ (rig.synth.getDriftPeriod(), c.driftPeriod);
        rig.render (64 * 4);
        EXPECT_EQ (rig.synth.getWowValue(), 1.0f); // WowLevel 0

        rig.set (LayerParam::WowLevel, 1.0f);
        rig.set (LayerParam::WowSpeed, 1.0f); // 4 Hz set: a 0.5 s cycle
        float lowest = 2.0f, highest = 0.0f;

        // A thousand blocks of 64 samples last over a second at either rate, which is more than
        // two 0.5 s cycles, so both extremes are reached.
        for (int block = 0; block < 1000; ++block)
        {
            rig.render (64);
            lowest = std::min (lowest, rig.synth.getWowValue());
            highest = std::max (highest, rig.synth.getWowValue());
        }

        EXPECT_NEAR (lowest, 0.98f, 1.0e-3f);  // 1 - 0.02 ...
        EXPECT_NEAR (highest, 1.02f, 1.0e-3f); // ... to 1 + 0.02
    }
}
