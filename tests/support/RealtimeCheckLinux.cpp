/*
 * Counts, on the calling thread, the heap allocations, blocking mutex locks and file accesses made
 * while a RealtimeCheck is alive, and reports each allocation and free to the allocation log. The
 * linker's --wrap sends malloc and its relatives, free, pthread_mutex_lock, the open, stat and
 * access families, fopen and opendir through the __wrap_ hooks. Replaced global new and delete
 * cover C++ allocations. Each hook counts into the thread_local Counters only while active is set,
 * then calls the real function. The constructor resets and arms the counters, and pause, resume
 * and the destructor switch them.
 */
#include "RealtimeCheck.h"
#include "AllocationLog.h"
#include "RealtimeCheckCounters.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include <cstdlib>
#include <new>

// The real allocator and mutex, reached through the linker's --wrap.
extern "C"
{
// Through the linker's --wrap, each __real_ name reaches the original symbol, so calling it skips
// the matching __wrap_ hook.
void* __real_malloc (std::size_t);
void __real_free (void*);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);
int __real_posix_memalign (void**, std::size_t, std::size_t);
void* __real_aligned_alloc (std::size_t, std::size_t);
int __real_pthread_mutex_lock (pthread_mutex_t*);
int __real_open (const char*, int, ...);
int __real_open64 (const char*, int, ...);
int __real_openat (int, const char*, int, ...);
FILE* __real_fopen (const char*, const char*);
FILE* __real_fopen64 (const char*, const char*);
DIR* __real_opendir (const char*);
int __real_stat (const char*, struct stat*);
int __real_stat64 (const char*, struct stat64*);
int __real_lstat (const char*, struct stat*);
int __real_lstat64 (const char*, struct stat64*);
int __real_access (const char*, int);
}

namespace
{
using lyrntest::realtimedetail::Counters;
using lyrntest::realtimedetail::maxExcused;
using lyrntest::allocationlogdetail::noteAllocated;
using lyrntest::allocationlogdetail::noteFreed;

// Each thread has its own copy, so work on other threads never reaches the checked thread's
// counts.
thread_local Counters counters;

// With LYRN_REALTIME_TRACE set, every counted event prints its stack.
void traceEvent (const char* what) noexcept
{
    static const bool tracing = std::getenv ("LYRN_REALTIME_TRACE") != nullptr;

    if (! tracing)
        return;

    // Counting stops while tracing, so anything backtrace allocates, locks or opens is neither
    // counted nor traced again.
    counters.active = false;
    void* frames[32];
    const auto depth = backtrace (frames, 32);
    // The output goes straight to the descriptor through write and backtrace_symbols_fd, since
    // backtrace_symbols would malloc its result.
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

inline void countFileAccess() noexcept
{
    if (counters.active)
    {
        ++counters.files;
        traceEvent ("-- file access\n");
    }
}

// The mode argument of open exists only when a file may be created.
mode_t modeArgument (int flags, va_list args) noexcept
{
    // O_TMPFILE contains the O_DIRECTORY bits, so it is compared as a whole value. A plain
    // O_DIRECTORY open matches only part of it and reads no mode argument that was never passed.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t> (va_arg (args, unsigned)) : 0;
}

// caller: the return address into the code that asked (for an allocation log).
void* allocate (std::size_t size, void* caller)
{
    countAllocation();

    // Zero is raised to 1, because a null malloc (0) would throw bad_alloc for a valid empty new.
    // Calling __real_malloc keeps this allocation from being counted and logged a second time in
    // __wrap_malloc.
    if (auto* p = __real_malloc (size == 0 ? 1 : size))
    {
        noteAllocated (p, size, caller);
        return p;
    }

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment, void* caller)
{
    countAllocation();
    void* p = nullptr;

    // posix_memalign signals failure only through its return value.
    if (__real_posix_memalign (&p, static_cast<std::size_t> (alignment), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();

    noteAllocated (p, size, caller);
    return p;
}
} // namespace

extern "C"
{
void* __wrap_malloc (std::size_t size)
{
    countAllocation();
    auto* p = __real_malloc (size);
    // __builtin_return_address (0) is an address inside whatever code called malloc, and the log
    // keeps it as the allocation's origin.
    noteAllocated (p, size, __builtin_return_address (0));
    return p;
}

void* __wrap_calloc (std::size_t n, std::size_t size)
{
    countAllocation();
    auto* p = __real_calloc (n, size);
    // The block is logged with the requested bytes, n times size.
    noteAllocated (p, n * size, __builtin_return_address (0));
    return p;
}

void* __wrap_realloc (void* old, std::size_t size)
{
    countAllocation();
    auto* p = __real_realloc (old, size);

    // When realloc fails with a nonzero size, the old block stays allocated, so it stays in the
    // log. Only a success, or a size-zero call that releases old, removes it.
    if (p != nullptr || size == 0)
        noteFreed (old);

    noteAllocated (p, size, __builtin_return_address (0));
    return p;
}

void* __wrap_aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    auto* p = __real_aligned_alloc (alignment, size);
    noteAllocated (p, size, __builtin_return_address (0));
    return p;
}

int __wrap_posix_memalign (void** p, std::size_t alignment, std::size_t size)
{
    countAllocation();
    const auto result = __real_posix_memalign (p, alignment, size);

    // posix_memalign sets *p only on success, so a failed call logs nothing.
    if (result == 0)
        noteAllocated (*p, size, __builtin_return_address (0));

    return result;
}

void __wrap_free (void* p)
{
    // The free is logged before the real free, while the address still belongs to this block.
    noteFreed (p);
    __real_free (p);
}

int __wrap_pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counters.active)
    {
        // The address is recorded even for excused mutexes, so lastLock () gives the mutex a
        // library call just locked. parameterDeliveryLocks finds JUCE's listener locks this way.
        counters.lastLock = mutex;
        bool excused = false;

        // This is a linear scan over up to maxExcused addresses. An excused lock is still taken,
        // only not counted.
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

int __wrap_open (const char* path, int flags, ...)
{
    countFileAccess();
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    // The mode is always passed on, as 0 when the flags create nothing, and open ignores it in
    // that case.
    return __real_open (path, flags, mode);
}

int __wrap_open64 (const char* path, int flags, ...)
{
    countFileAccess();
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    return __real_open64 (path, flags, mode);
}

int __wrap_openat (int directory, const char* path, int flags, ...)
{
    countFileAccess();
    va_list args;
    va_start (args, flags);
    const auto mode = modeArgument (flags, args);
    va_end (args);
    return __real_openat (directory, path, flags, mode);
}

FILE* __wrap_fopen (const char* path, const char* mode)          { countFileAccess(); return __real_fopen (path, mode); }
FILE* __wrap_fopen64 (const char* path, const char* mode)        { countFileAccess(); return __real_fopen64 (path, mode); }
DIR* __wrap_opendir (const char* path)                           { countFileAccess(); return __real_opendir (path); }
// The stat family counts the call even when the path does not exist, so a bare existence check
// counts as a file access.
int __wrap_stat (const char* path, struct stat* info)            { countFileAccess(); return __real_stat (path, info); }
int __wrap_stat64 (const char* path, struct stat64* info)        { countFileAccess(); return __real_stat64 (path, info); }
int __wrap_lstat (const char* path, struct stat* info)           { countFileAccess(); return __real_lstat (path, info); }
int __wrap_lstat64 (const char* path, struct stat64* info)       { countFileAccess(); return __real_lstat64 (path, info); }
int __wrap_access (const char* path, int mode)                   { countFileAccess(); return __real_access (path, mode); }
}

// Here the return address points into the code that called new, and allocate passes it to the log
// as the caller.
void* operator new (std::size_t size)                                       { return allocate (size, __builtin_return_address (0)); }
void* operator new[] (std::size_t size)                                     { return allocate (size, __builtin_return_address (0)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept       { try { return allocate (size, __builtin_return_address (0)); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept     { try { return allocate (size, __builtin_return_address (0)); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)                   { return allocateAligned (size, a, __builtin_return_address (0)); }
void* operator new[] (std::size_t size, std::align_val_t a)                 { return allocateAligned (size, a, __builtin_return_address (0)); }
// Each replaced new ends in malloc or posix_memalign, so every form of delete releases with free.
void operator delete (void* p) noexcept                                     { std::free (p); }
void operator delete[] (void* p) noexcept                                   { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                        { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                      { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                   { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                 { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept      { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept    { std::free (p); }

namespace lyrntest
{
// Instances on one thread share these Counters, so a second check resets the first one's counts.
// lastLock is not cleared here and keeps an earlier address until a new lock is seen while
// counting.
RealtimeCheck::RealtimeCheck() noexcept
{
    counters.allocations = 0;
    counters.locks = 0;
    counters.files = 0;
    counters.numExcused = 0;
    counters.active = true;
}

RealtimeCheck::~RealtimeCheck() noexcept                  { counters.active = false; }
std::size_t RealtimeCheck::allocations() const noexcept   { return counters.allocations; }
std::size_t RealtimeCheck::locks() const noexcept         { return counters.locks; }
std::size_t RealtimeCheck::fileAccesses() const noexcept  { return counters.files; }
void RealtimeCheck::pause() noexcept                      { counters.active = false; }
void RealtimeCheck::resume() noexcept                     { counters.active = true; }

// The value is read back from the calling thread's Counters, so it only reflects locks taken on
// this thread.
const void* RealtimeCheck::lastLock() const noexcept    { return counters.lastLock; }

void RealtimeCheck::excuseLock (const void* mutex) noexcept
{
    // Excuses beyond maxExcused (1024) are dropped without notice, so locks on those mutexes are
    // counted.
    if (counters.numExcused < maxExcused)
        counters.excused[counters.numExcused++] = mutex;
}
} // namespace lyrntest
