/*
 * Counts, per thread, the heap allocations and blocking mutex locks made while a RealtimeCheck is
 * alive. It replaces the global operator new and delete and wraps malloc, calloc, realloc, the
 * aligned allocators and pthread_mutex_lock at link time. Each hook adds to the calling thread's
 * Counters only while active is set, then calls the real function. The constructor resets and arms
 * the counters, while pause and the destructor disarm them.
 */
#include "RealtimeCheck.h"

#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

// The real allocator and mutex, reached through the linker's --wrap.
extern "C"
{
// Through the linker's --wrap, each __real_ name reaches the original symbol, so calling it skips
// the matching __wrap_ hook below.
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);
int __real_posix_memalign (void**, std::size_t, std::size_t);
void* __real_aligned_alloc (std::size_t, std::size_t);
int __real_pthread_mutex_lock (pthread_mutex_t*);
}

namespace
{
constexpr int maxExcused = 8;

struct Counters
{
    bool active = false;
    std::size_t allocations = 0;
    std::size_t locks = 0;
    const void* excused[maxExcused] {};
    int numExcused = 0;
};

// Each thread has its own copy, so allocations made on another thread never reach the checked
// thread's counts.
thread_local Counters counters;

// With LYRN_REALTIME_TRACE set, every counted event prints its stack.
void traceEvent (const char* what) noexcept
{
    static const bool tracing = std::getenv ("LYRN_REALTIME_TRACE") != nullptr;

    if (! tracing)
        return;

    // Counting stops while tracing, so whatever backtrace itself allocates or locks is neither
    // counted nor traced back into this function.
    counters.active = false;
    void* frames[32];
    const auto depth = backtrace (frames, 32);
    // The output goes straight to the descriptor through write and backtrace_symbols_fd, because
    // backtrace_symbols would return a malloc'd array.
    [[maybe_unused]] const auto written = write (STDERR_FILENO, what, __builtin_strlen (what));
    backtrace_symbols_fd (frames, depth, STDERR_FILENO);
    counters.active = true;
}

inline void countAllocation() noexcept
{
    if (counters.active)
    {
        ++counters.allocations;
        traceEvent ("-- allocation\n");
    }
}

void* allocate (std::size_t size)
{
    countAllocation();

    // A zero size is raised to 1, because a null result from malloc (0) would throw bad_alloc for
    // a valid empty new. Calling __real_malloc counts this allocation once, not again in
    // __wrap_malloc.
    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    void* p = nullptr;

    // posix_memalign reports failure through its return value, not errno.
    if (__real_posix_memalign (&p, static_cast<std::size_t> (alignment), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    return p;
}
} // namespace

extern "C"
{
void* __wrap_malloc (std::size_t size)                           { countAllocation(); return __real_malloc (size); }
void* __wrap_calloc (std::size_t n, std::size_t size)            { countAllocation(); return __real_calloc (n, size); }
void* __wrap_realloc (void* p, std::size_t size)                 { countAllocation(); return __real_realloc (p, size); }
void* __wrap_aligned_alloc (std::size_t alignment, std::size_t size) { countAllocation(); return __real_aligned_alloc (alignment, size); }

int __wrap_posix_memalign (void** p, std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __real_posix_memalign (p, alignment, size);
}

int __wrap_pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counters.active)
    {
        bool excused = false;

        // This is a linear scan over at most maxExcused (8) addresses. A lock on an excused mutex
        // is still taken, only not counted.
        for (int i = 0; i < counters.numExcused; ++i)
            excused = excused || counters.excused[i] == mutex;

        if (! excused)
        {
            ++counters.locks;
            traceEvent ("-- lock\n");
        }
    }

    return __real_pthread_mutex_lock (mutex);
}
}

void* operator new (std::size_t size)                                       { return allocate (size); }
void* operator new[] (std::size_t size)                                     { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept       { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept     { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                   { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                 { return allocateAligned (size, a); }
// Every replaced new ends in malloc or posix_memalign, so every form of delete releases with free.
void operator delete (void* p) noexcept                                     { std::free (p); }
void operator delete[] (void* p) noexcept                                   { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                        { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                      { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                 { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept      { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept    { std::free (p); }

namespace lyrn::test
{
// All instances on one thread share these Counters. A second check resets the first one's counts,
// and destroying either stops counting for both.
RealtimeCheck::RealtimeCheck() noexcept
{
    counters.allocations = 0;
    counters.locks = 0;
    counters.numExcused = 0;
    counters.active = true;
}

RealtimeCheck::~RealtimeCheck() noexcept                  { counters.active = false; }
std::size_t RealtimeCheck::allocations() const noexcept   { return counters.allocations; }
std::size_t RealtimeCheck::locks() const noexcept         { return counters.locks; }
void RealtimeCheck::pause() noexcept                      { counters.active = false; }
void RealtimeCheck::resume() noexcept                     { counters.active = true; }

void RealtimeCheck::excuseLock (const void* mutex) noexcept
{
    // Once 8 mutexes are excused, further calls are dropped, and locks on those mutexes are
    // counted.
    if (counters.numExcused < maxExcused)
        counters.excused[counters.numExcused++] = mutex;
}
} // namespace lyrn::test
