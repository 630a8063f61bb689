// The VST2 interface for JUCE's VST2 client and host, from the system's
// clean-room headers (Debian package fst-dev, GPL-3+), with what JUCE needs
// that those headers declare differently.
//
// JUCE includes this inside its own namespace, so everything here lands there.
#pragma once

// fst declares the speaker arrangement with a flexible array of speakers;
// JUCE sizes its copies as a header plus eight speakers, so give it that form.
// The layout of the first eight speakers is the same.
#define VstSpeakerArrangement fstFlexibleSpeakerArrangement
// fst's pin record ends at the short label; JUCE's client writes the short
// label's terminating zero one byte past it, so a host's pin record needs the
// reserved tail that follows.
#define VstPinProperties fstShortPinProperties
// fst leaves the pin flags at 0 (not yet named); without them a host sees a
// stereo output as two mono buses. Give them their values here.
#define kVstPinIsActive fstUnnamedPinIsActive
#define kVstPinIsStereo fstUnnamedPinIsStereo
#define kVstPinUseSpeaker fstUnnamedPinUseSpeaker
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement
#undef VstPinProperties
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker

enum
{
    kVstPinIsActive   = 1 << 0,
    kVstPinIsStereo   = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    t_fstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char reserved[48];
};
