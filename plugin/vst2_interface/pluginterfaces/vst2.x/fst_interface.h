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
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    t_fstSpeakerProperties speakers[8];
};
