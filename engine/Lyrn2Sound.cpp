#include "engine/Lyrn2Sound.h"

Lyrn2Sound::Lyrn2Sound (int layerIndex, int root) : layer (layerIndex), rootNote (root) {}

bool Lyrn2Sound::appliesToNote (int midiNoteNumber) { return midiNoteNumber == rootNote; }
bool Lyrn2Sound::appliesToChannel (int) { return true; }
