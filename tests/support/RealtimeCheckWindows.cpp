#include "RealtimeCheck.h"
#include "RealtimeCheckCounters.h"

// PE has no link-time wrap for what the C runtime and the system DLLs export:
// the calls go through the program's import table, so the check rewrites its
// entries at start-up (every library is linked statically into the program,
// so that one table serves all of its code). The winpthreads mutex is linked
// statically too and is wrapped by the linker as on Linux. No thread_local
// here: MinGW's would allocate, inside the hooks, on each thread's first use.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pthread.h>

namespace
{
using lyrntest::realtimedetail::Counters;
using lyrntest::realtimedetail::maxExcused;

// One set of counters per thread that ever made a check, found through a
// TLS slot (reading it never allocates).
constexpr int maxThreads = 256;
Counters counterPool[maxThreads];
std::atomic<int> countersUsed { 0 };
const DWORD tlsSlot = TlsAlloc();

Counters* threadCounters() noexcept
{
    return tlsSlot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<Counters*> (TlsGetValue (tlsSlot));
}

Counters& ownCounters() noexcept
{
    if (auto* c = threadCounters())
        return *c;

    const auto index = countersUsed.fetch_add (1);
    auto* c = &counterPool[index < maxThreads ? index : maxThreads - 1];
    TlsSetValue (tlsSlot, c);
    return *c;
}

Counters* activeCounters() noexcept
{
    const auto error = GetLastError(); // TlsGetValue clears it
    auto* c = threadCounters();
    SetLastError (error);
    return c != nullptr && c->active ? c : nullptr;
}

// With LYRN_REALTIME_TRACE set, every counted event prints its return
// addresses as offsets into the program (for addr2line). Read before the
// table is rewritten: a function-local static's guard would take a lock
// inside a hook.
const bool tracing = std::getenv ("LYRN_REALTIME_TRACE") != nullptr;

void traceEvent (Counters& c, const char* what) noexcept
{
    if (! tracing)
        return;

    c.active = false;
    void* frames[32];
    const auto depth = RtlCaptureStackBackTrace (1, 32, frames, nullptr);
    const auto base = reinterpret_cast<ULONG_PTR> (GetModuleHandleW (nullptr));
    char line[64];
    DWORD written = 0;
    auto* err = GetStdHandle (STD_ERROR_HANDLE);
    WriteFile (err, what, (DWORD) std::strlen (what), &written, nullptr);

    for (int i = 0; i < depth; ++i)
    {
        const auto n = std::snprintf (line, sizeof (line), "  +0x%llx\n", (unsigned long long) (reinterpret_cast<ULONG_PTR> (frames[i]) - base));
        WriteFile (err, line, (DWORD) n, &written, nullptr);
    }

    c.active = true;
}

void countAllocation() noexcept
{
    if (auto* c = activeCounters())
    {
        ++c->allocations;
        traceEvent (*c, "-- allocation\n");
    }
}

void countFileAccess() noexcept
{
    if (auto* c = activeCounters())
    {
        ++c->files;
        traceEvent (*c, "-- file access\n");
    }
}

void countLock (const void* lock) noexcept
{
    if (auto* c = activeCounters())
    {
        c->lastLock = lock;
        bool excused = false;

        for (int i = 0; i < c->numExcused; ++i)
            excused = excused || c->excused[i] == lock;

        if (! excused)
        {
            ++c->locks;
            traceEvent (*c, "-- lock\n");
        }
    }
}

// Each hook counts, then calls the original, which is filled in from the
// import table as it is rewritten.
#define LYRN_HOOK(countCall, returnType, name, parameters, arguments)                        \
    returnType WINAPIV hook_##name parameters;                                                 \
    decltype (&hook_##name) original_##name = nullptr;                                         \
    returnType WINAPIV hook_##name parameters                                                  \
    {                                                                                          \
        countCall;                                                                             \
        return original_##name arguments;                                                      \
    }

// Each hook has the calling convention of the real function; on x64 there is one.
LYRN_HOOK (countAllocation(), void*, malloc, (size_t n), (n))
LYRN_HOOK (countAllocation(), void*, calloc, (size_t n, size_t size), (n, size))
LYRN_HOOK (countAllocation(), void*, realloc, (void* p, size_t n), (p, n))
LYRN_HOOK (countAllocation(), void*, _aligned_malloc, (size_t n, size_t a), (n, a))
LYRN_HOOK (countAllocation(), void*, _aligned_realloc, (void* p, size_t n, size_t a), (p, n, a))
LYRN_HOOK (countAllocation(), char*, _strdup, (const char* s), (s))
LYRN_HOOK (countAllocation(), wchar_t*, _wcsdup, (const wchar_t* s), (s))
LYRN_HOOK (countAllocation(), LPVOID, HeapAlloc, (HANDLE h, DWORD f, SIZE_T n), (h, f, n))
LYRN_HOOK (countAllocation(), LPVOID, HeapReAlloc, (HANDLE h, DWORD f, LPVOID p, SIZE_T n), (h, f, p, n))
LYRN_HOOK (countFileAccess(), FILE*, fopen, (const char* path, const char* mode), (path, mode))
LYRN_HOOK (countFileAccess(), FILE*, _wfopen, (const wchar_t* path, const wchar_t* mode), (path, mode))
LYRN_HOOK (countFileAccess(), HANDLE, CreateFileW, (LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g), (a, b, c, d, e, f, g))
LYRN_HOOK (countFileAccess(), HANDLE, CreateFileA, (LPCSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g), (a, b, c, d, e, f, g))
LYRN_HOOK (countFileAccess(), DWORD, GetFileAttributesW, (LPCWSTR path), (path))
LYRN_HOOK (countFileAccess(), BOOL, GetFileAttributesExW, (LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info), (path, level, info))
LYRN_HOOK (countFileAccess(), HANDLE, FindFirstFileW, (LPCWSTR path, LPWIN32_FIND_DATAW data), (path, data))
LYRN_HOOK (countFileAccess(), HANDLE, FindFirstFileExW, (LPCWSTR a, FINDEX_INFO_LEVELS b, LPVOID c, FINDEX_SEARCH_OPS d, LPVOID e, DWORD f), (a, b, c, d, e, f))
LYRN_HOOK (countLock (section), void, EnterCriticalSection, (LPCRITICAL_SECTION section), (section))
LYRN_HOOK (countLock (lock), void, AcquireSRWLockExclusive, (PSRWLOCK lock), (lock))
LYRN_HOOK (countLock (lock), void, AcquireSRWLockShared, (PSRWLOCK lock), (lock))
#undef LYRN_HOOK

struct Hook
{
    const char* name;
    void* replacement;
    void** original;
};

#define LYRN_ENTRY(name) { #name, reinterpret_cast<void*> (&hook_##name), reinterpret_cast<void**> (&original_##name) }
const Hook hooks[] = {
    LYRN_ENTRY (malloc), LYRN_ENTRY (calloc), LYRN_ENTRY (realloc), LYRN_ENTRY (_aligned_malloc), LYRN_ENTRY (_aligned_realloc),
    LYRN_ENTRY (_strdup), LYRN_ENTRY (_wcsdup), LYRN_ENTRY (HeapAlloc), LYRN_ENTRY (HeapReAlloc),
    LYRN_ENTRY (fopen), LYRN_ENTRY (_wfopen), LYRN_ENTRY (CreateFileW), LYRN_ENTRY (CreateFileA),
    LYRN_ENTRY (GetFileAttributesW), LYRN_ENTRY (GetFileAttributesExW), LYRN_ENTRY (FindFirstFileW), LYRN_ENTRY (FindFirstFileExW),
    LYRN_ENTRY (EnterCriticalSection), LYRN_ENTRY (AcquireSRWLockExclusive), LYRN_ENTRY (AcquireSRWLockShared),
};
#undef LYRN_ENTRY

void rewriteImportTable() noexcept
{
    auto* base = reinterpret_cast<BYTE*> (GetModuleHandleW (nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];

    if (directory.VirtualAddress == 0)
        return;

    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*> (base + directory.VirtualAddress); module->Name != 0; ++module)
    {
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*> (base + (module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk));
        auto* entries = reinterpret_cast<IMAGE_THUNK_DATA*> (base + module->FirstThunk);

        for (; names->u1.AddressOfData != 0; ++names, ++entries)
        {
            if (IMAGE_SNAP_BY_ORDINAL (names->u1.Ordinal))
                continue;

            const auto* imported = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*> (base + names->u1.AddressOfData);

            for (const auto& hook : hooks)
            {
                if (std::strcmp (reinterpret_cast<const char*> (imported->Name), hook.name) != 0)
                    continue;

                if (*hook.original == nullptr)
                    *hook.original = reinterpret_cast<void*> (entries->u1.Function);

                DWORD protection = 0;
                VirtualProtect (&entries->u1.Function, sizeof (entries->u1.Function), PAGE_READWRITE, &protection);
                entries->u1.Function = reinterpret_cast<ULONG_PTR> (hook.replacement);
                VirtualProtect (&entries->u1.Function, sizeof (entries->u1.Function), protection, &protection);
            }
        }
    }
}

const bool importTableRewritten = (rewriteImportTable(), true);
} // namespace

// The statically linked winpthreads mutex, through the linker's --wrap.
extern "C"
{
int __real_pthread_mutex_lock (pthread_mutex_t*);

int __wrap_pthread_mutex_lock (pthread_mutex_t* mutex)
{
    countLock (mutex);
    return __real_pthread_mutex_lock (mutex);
}
}

namespace lyrntest
{
RealtimeCheck::RealtimeCheck() noexcept
{
    auto& c = ownCounters();
    c.allocations = 0;
    c.locks = 0;
    c.files = 0;
    c.numExcused = 0;
    c.active = importTableRewritten;
}

RealtimeCheck::~RealtimeCheck() noexcept                  { ownCounters().active = false; }
std::size_t RealtimeCheck::allocations() const noexcept   { return ownCounters().allocations; }
std::size_t RealtimeCheck::locks() const noexcept         { return ownCounters().locks; }
std::size_t RealtimeCheck::fileAccesses() const noexcept  { return ownCounters().files; }
void RealtimeCheck::pause() noexcept                      { ownCounters().active = false; }
void RealtimeCheck::resume() noexcept                     { ownCounters().active = true; }

const void* RealtimeCheck::lastLock() const noexcept    { return ownCounters().lastLock; }

void RealtimeCheck::excuseLock (const void* mutex) noexcept
{
    auto& c = ownCounters();

    if (c.numExcused < maxExcused)
        c.excused[c.numExcused++] = mutex;
}
} // namespace lyrntest
