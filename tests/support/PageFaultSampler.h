#pragma once

#include "AllocationLog.h"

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

/** Whose memory a fault lies in, for a test host calling a plug-in. Told by the
    address alone: whichever code wrote first to a page after a fork takes its
    fault, so the writer says nothing certain about whose page it is. */
enum class FaultOwner
{
    host,    // the host thread's stack and thread block, and the ranges the host names (its buffers)
    plugin,  // pages kept out of forks and the program's own globals: all the plug-in's own memory
    juce,    // JUCE's globals and the C++ heap, where only JUCE's objects (and the system's) may live
    system   // the libraries' data, and what no mapping names
};

const char* toString (FaultOwner owner) noexcept;

/** Tells whose memory each sampled fault lies in, by its address: the host's
    ranges, pages kept out of forks, the program's globals (by their names:
    JUCE's namespace, the test support's, the standard library's, or ours),
    the C++ heap, the libraries. That the plug-in keeps none of its own objects
    on the C++ heap is checked apart (makerOf): a heap block is told by the
    code that asked for it.
    Build it after the faults were taken, while what they touched is still
    mapped. Linux. */
class FaultOwners
{
public:
    /** hostRanges: [start, end) ranges that are the host's own. */
    explicit FaultOwners (std::vector<std::pair<std::uint64_t, std::uint64_t>> hostRanges = {});

    FaultOwner ownerOf (const PageFaultSampler::Fault& fault) const;

    /** "owner: <symbol or address> written by <function>", for failure messages. */
    std::string describe (const PageFaultSampler::Fault& fault) const;

    /** Who asked the C++ heap for a block: the first of its callers, innermost
        first, that is neither the standard library nor one of JUCE's
        containers (HeapBlock, ArrayBase, AudioBuffer, MemoryBlock), which
        allocate for whoever holds them. A block made in JUCE's own code is
        JUCE's; one made in ours is the plug-in's. */
    struct Maker
    {
        FaultOwner owner = FaultOwner::system;
        std::string function; // demangled; empty when no caller in the program was found
    };

    Maker makerOf (const AllocationLog::Block& block) const;

    /** The start and end of the mapping holding this address (0, 0: none). */
    static std::pair<std::uint64_t, std::uint64_t> mappingOf (std::uint64_t address);

private:
    struct Symbol
    {
        std::uint64_t start, end;
        std::string name; // as the symbol table holds it (mangled)
    };

    const Symbol* symbolAt (std::uint64_t address) const;
    std::string nameAt (std::uint64_t address) const; // demangled, qualified, without a return type
    bool inProgramText (std::uint64_t address) const;
    static FaultOwner ownerOfName (const std::string& qualifiedName);

    using Range = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<Range> host, keptOutOfForks, programImage, programText, heap;
    std::vector<Symbol> symbols; // sorted by start
};
} // namespace lyrntest
