#pragma once

namespace kvl
{
/** The host's time record, shared by reference with the units that follow the transport. */
struct TimeInfo
{
    double bpm = 120.0;
    bool isPlaying = false;
    bool wasPlaying = false;
    double ppqPosition = 0.0;
    long long timeInSamples = 0;
};
} // namespace kvl
