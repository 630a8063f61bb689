#include "core/AudioThread.h"

namespace corvane
{
namespace
{
// initial-exec keeps the first access on a new audio thread from allocating
// the thread's block lazily when the plug-in is loaded with dlopen.
#if defined(__GNUC__)
__attribute__ ((tls_model ("initial-exec")))
#endif
thread_local bool insideAudioCallback = false;
} // namespace

bool AudioThread::isCurrent() noexcept { return insideAudioCallback; }

AudioThread::ScopedMark::ScopedMark() noexcept : previous (insideAudioCallback)
{
    insideAudioCallback = true;
}

AudioThread::ScopedMark::~ScopedMark() noexcept
{
    insideAudioCallback = previous;
}
} // namespace corvane
