#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lyrntest
{
/** Every page fault one thread takes while sampling is on, with the address
    it touched and the code that touched it (Linux, through the kernel's
    performance events: one sample per fault, user space only). Where the
    system refuses them (perf_event_paranoid 3 without privileges, a
    container's filter) isAvailable() is false and whyUnavailable() says so.

    Construct, start and stop it on the sampled thread; collect between the
    stretches it samples (the samples wait in a ring of 128 pages). */
class PageFaultSampler
{
public:
    struct Fault
    {
        std::uint64_t address = 0; // the page touched
        std::uint64_t ip = 0;      // the instruction that touched it
        std::uint64_t caller = 0;  // the nearest return address into the program below it (0: none)
        std::uint64_t time = 0;    // CLOCK_MONOTONIC, ns
    };

    PageFaultSampler();
    ~PageFaultSampler();

    PageFaultSampler (const PageFaultSampler&) = delete;
    PageFaultSampler& operator= (const PageFaultSampler&) = delete;

    bool isAvailable() const noexcept { return fd >= 0; }
    const std::string& whyUnavailable() const noexcept { return reason; }

    void start() noexcept;
    void stop() noexcept;

    /** Appends the faults sampled since the last call. */
    void collect (std::vector<Fault>& into);

    /** Samples the ring had no room for. */
    std::uint64_t lost() const noexcept { return numLost; }

private:
    int fd = -1;
    void* ring = nullptr;
    std::size_t ringBytes = 0;
    std::uint64_t numLost = 0;
    std::string reason;
};

/** Whose memory a fault lies in, for a test host calling a plug-in. */
enum class FaultOwner
{
    host,    // the host thread's stack and thread block, and the ranges the host names (its buffers)
    plugin,  // fork-safe pages, the program's own globals, and what our own code touched elsewhere
    juce,    // what JUCE's code touched (its objects on the heap, its globals)
    system   // the C and C++ libraries, or code that could not be told
};

const char* toString (FaultOwner owner) noexcept;

/** Tells whose each sampled fault is: by the address first (the host's
    ranges, pages kept out of forks, the program's named globals), then by
    the code that wrote it, named through the program's symbol table (JUCE's
    namespace, the test support's, the standard library's, or ours).
    Build it after the faults were taken, while what they touched is still
    mapped. Linux. */
class FaultOwners
{
public:
    /** hostRanges: [start, end) ranges that are the host's own. */
    explicit FaultOwners (std::vector<std::pair<std::uint64_t, std::uint64_t>> hostRanges);

    FaultOwner ownerOf (const PageFaultSampler::Fault& fault) const;

    /** "address in <symbol or mapping>, by <function>", for failure messages. */
    std::string describe (const PageFaultSampler::Fault& fault) const;

    /** The start and end of the mapping holding this address (0, 0: none). */
    static std::pair<std::uint64_t, std::uint64_t> mappingOf (std::uint64_t address);

private:
    struct Symbol
    {
        std::uint64_t start, end;
        std::string name; // demangled
    };

    const Symbol* symbolAt (std::uint64_t address) const;
    bool inProgramText (std::uint64_t address) const;
    bool isForkSafe (std::uint64_t address) const;
    static FaultOwner ownerOfName (const std::string& name);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> host, keptOutOfForks, programText;
    std::vector<Symbol> symbols; // sorted by start
};
} // namespace lyrntest
