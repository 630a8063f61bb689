/*
 * Each tick runs the callback; true, or no callback, stops the timer.
 */
#include "core/Timer.h"

namespace corvane
{
Timer::~Timer()
{
    stopTimer();
    callback = nullptr;
}

void Timer::timerCallback()
{
    if (! callback || callback())
        stopTimer();
}
} // namespace corvane
