/*
 * Samples the page faults one thread takes in user space through a perf event, and tells whose
 * memory each faulting address lies in from the process's own mappings and symbol table. The
 * constructor opens the event disabled on the calling thread and maps its ring. start() and stop()
 * switch it on and off, and collect() copies each record out of the ring, taking the faulting
 * address, the instruction, the time and, on x86-64, a caller found in the copied stack.
 * FaultOwners reads /proc/self/smaps and the executable's symbol table once when it is built, and
 * ownerOf, makerOf and describe only look addresses up in what it kept.
 */
#include "PageFaultSampler.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#if defined(__x86_64__)
 #include <asm/perf_regs.h>
#endif

namespace lyrntest
{
namespace
{
using Range = std::pair<std::uint64_t, std::uint64_t>;

// An address counts when first <= address < second for some range; an empty list matches nothing.
bool within (const std::vector<Range>& ranges, std::uint64_t address)
{
    return std::any_of (ranges.begin(), ranges.end(), [address] (const Range& r) { return address >= r.first && address < r.second; });
}

struct Program
{
    // Added to each symbol's st_value and segment's p_vaddr to get its address in memory: a
    // segment at p_vaddr 0x1000 with bias 0x400000 starts at 0x401000.
    std::uint64_t bias = 0;
    // Absolute [start, end) ranges of the program's executable loadable segments.
    std::vector<Range> text;
};

/** Where the program (not a library) was loaded, and its executable segments. */
Program program()
{
    Program p;

    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
    {
        auto& found = *static_cast<Program*> (data);
        found.bias = info->dlpi_addr;

        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& segment = info->dlpi_phdr[i];

            // Only loadable executable segments count, so the program's data segments never look
            // like code.
            if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                found.text.emplace_back (info->dlpi_addr + segment.p_vaddr, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
        }

        return 1; // the first is the program itself
    }, &p);

    return p;
}

// Sampled registers and stack: enough of the stack to find a leaf library
// function's return address (memset, a mutex's unlock).
constexpr std::size_t stackBytes = 512;
// The ring's data part holds 128 pages; the mapping takes one more page for the header the kernel
// updates.
constexpr std::size_t ringPages = 128;
} // namespace

PageFaultSampler::PageFaultSampler()
{
    perf_event_attr attr {};
    attr.size = sizeof (attr);
    attr.type = PERF_TYPE_SOFTWARE;
    attr.config = PERF_COUNT_SW_PAGE_FAULTS;
    // One sample for every fault, not every n-th.
    attr.sample_period = 1;
    attr.sample_type = PERF_SAMPLE_IP | PERF_SAMPLE_TIME | PERF_SAMPLE_ADDR;
   #if defined(__x86_64__)
    attr.sample_type |= PERF_SAMPLE_REGS_USER | PERF_SAMPLE_STACK_USER;
    // Only the stack pointer is requested, so the register part of a record is the abi word plus
    // at most one value, the layout collect() reads.
    attr.sample_regs_user = 1ull << PERF_REG_X86_SP;
    attr.sample_stack_user = stackBytes;
   #endif
    // Stays off until start(), so faults taken while building the sampler are not recorded.
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    // Timestamps come from CLOCK_MONOTONIC, the clock Fault::time is given in.
    attr.use_clockid = 1;
    attr.clockid = CLOCK_MONOTONIC;

    // pid 0 with cpu -1 follows the calling thread on any CPU, which is why the sampler must be
    // built on the thread it samples.
    fd = (int) syscall (SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC);

    // fd stays negative, so isAvailable() is false and start(), stop() and collect() do nothing.
    if (fd < 0)
    {
        reason = std::string ("the system refuses page-fault sampling: ") + std::strerror (errno);
        return;
    }

    // With 4096-byte pages: (128 + 1) * 4096 = 528384 bytes.
    ringBytes = (ringPages + 1) * (std::size_t) sysconf (_SC_PAGESIZE);
    ring = mmap (nullptr, ringBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);

    // Closing the event as well leaves the sampler unavailable rather than enabled with nowhere to
    // read from.
    if (ring == MAP_FAILED)
    {
        reason = std::string ("the sample ring could not be mapped: ") + std::strerror (errno);
        ring = nullptr;
        close (fd);
        fd = -1;
    }
}

PageFaultSampler::~PageFaultSampler()
{
    if (ring != nullptr)
        munmap (ring, ringBytes);

    if (fd >= 0)
        close (fd);
}

void PageFaultSampler::start() noexcept
{
    if (fd >= 0)
        ioctl (fd, PERF_EVENT_IOC_ENABLE, 0);
}

void PageFaultSampler::stop() noexcept
{
    if (fd >= 0)
        ioctl (fd, PERF_EVENT_IOC_DISABLE, 0);
}

void PageFaultSampler::collect (std::vector<Fault>& into)
{
    if (ring == nullptr)
        return;

    // Computed once per process and shared by every sampler; the program's text does not move
    // while it runs.
    static const auto text = program().text;
    auto* header = static_cast<perf_event_mmap_page*> (ring);
    const auto* data = static_cast<const unsigned char*> (ring) + header->data_offset;
    const auto size = header->data_size;
    // The acquire load pairs with the kernel's update of data_head, so the record bytes below head
    // are visible before they are read.
    const auto head = __atomic_load_n (&header->data_head, __ATOMIC_ACQUIRE);
    auto tail = header->data_tail;
    std::vector<unsigned char> record;

    // head and tail are running byte counts, not positions; each byte sits at count % size in the
    // data area.
    while (tail < head)
    {
        perf_event_header h;

        // Copied byte by byte because even the header may straddle the ring's end.
        for (std::size_t i = 0; i < sizeof (h); ++i)
            reinterpret_cast<unsigned char*> (&h)[i] = data[(tail + i) % size];

        // The record may wrap around the ring's end.
        record.resize (h.size);

        for (std::size_t i = 0; i < h.size; ++i)
            record[i] = data[(tail + i) % size];

        tail += h.size;
        // Fields follow the header in the fixed order of the sample_type bits set: ip, time, addr,
        // then registers and stack.
        const auto* r = record.data() + sizeof (h);
        auto next = [&r] { std::uint64_t v; std::memcpy (&v, r, 8); r += 8; return v; };

        // A lost record carries an id, then the number of samples dropped because the ring was
        // full.
        if (h.type == PERF_RECORD_LOST)
        {
            next(); // id
            numLost += next();
            continue;
        }

        if (h.type != PERF_RECORD_SAMPLE)
            continue;

        Fault f;
        f.ip = next();
        f.time = next();
        f.address = next();

       #if defined(__x86_64__)
        // The abi word is zero when no registers were captured; otherwise the one requested
        // register, the stack pointer, follows.
        if (next() != 0) // abi: the stack pointer follows
            next();

        // The stack dump's size, followed by the bytes themselves.
        const auto stackSize = next();

        for (std::uint64_t offset = 0; offset + 8 <= stackSize; offset += 8)
        {
            std::uint64_t word;
            std::memcpy (&word, r + offset, 8);

            // The first 8-byte word from the stack top that points into the program's code is
            // taken as the caller, so return addresses into libraries are passed over.
            if (within (text, word))
            {
                f.caller = word;
                break;
            }
        }
       #endif

        into.push_back (f);
    }

    // Publishing the new tail lets the kernel reuse that space; without it the ring fills and
    // further samples only count as lost.
    __atomic_store_n (&header->data_tail, tail, __ATOMIC_RELEASE);
}

//==============================================================================
const char* toString (FaultOwner owner) noexcept
{
    switch (owner)
    {
        case FaultOwner::host:   return "host";
        case FaultOwner::plugin: return "plug-in";
        case FaultOwner::juce:   return "JUCE";
        case FaultOwner::system: return "system";
    }

    // Reached only for a value outside the enumeration.
    return "?";
}

FaultOwners::FaultOwners (std::vector<Range> hostRanges) : host (std::move (hostRanges))
{
    const auto self = program();
    programText = self.text;
    // On failure the path stays empty and no mapping counts as the program's image.
    const auto exe = [] { char path[4096] {}; const auto n = readlink ("/proc/self/exe", path, sizeof (path) - 1); return n > 0 ? std::string (path, (size_t) n) : std::string(); }();

    // The mappings: pages kept out of forks ("dc" among a mapping's flags),
    // the program's own image, and the heap (the main arena, and the
    // anonymous mappings that other arenas and large blocks take).
    {
        std::ifstream smaps ("/proc/self/smaps");
        std::string line;
        Range current {};

        while (std::getline (smaps, line))
        {
            unsigned long long from = 0, to = 0;
            char permissions[8] {};
            int nameAt = 0;

            // A mapping header ("start-end perms offset dev inode name") has its first space
            // before its first colon, in the dev field; field lines such as "Rss:" have the colon
            // first.
            if (std::sscanf (line.c_str(), "%llx-%llx %7s %*s %*s %*s %n", &from, &to, permissions, &nameAt) >= 3
                && line.find (':') > line.find (' '))
            {
                current = { from, to };
                const auto name = nameAt > 0 && (size_t) nameAt <= line.size() ? line.substr ((size_t) nameAt) : std::string();

                // Mappings backed by the executable file: its code, constants and globals.
                if (! exe.empty() && name == exe)
                    programImage.push_back (current);
                else if (name == "[heap]" || (name.empty() && permissions[1] == 'w'))
                    heap.push_back (current);
            }
            else if (line.rfind ("VmFlags:", 0) == 0 && (line + " ").find (" dc ") != std::string::npos)
            {
                keptOutOfForks.push_back (current);
            }
        }
    }

    // The program's functions and objects, from its symbol table.
    std::ifstream file ("/proc/self/exe", std::ios::binary);
    std::vector<char> image ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

    // No symbols then, so nameAt() finds nothing and every global of the program counts as system.
    if (image.size() < sizeof (Elf64_Ehdr))
        return;

    const auto* ehdr = reinterpret_cast<const Elf64_Ehdr*> (image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (image.data() + ehdr->e_shoff);

    for (int s = 0; s < ehdr->e_shnum; ++s)
    {
        // Only the full symbol table is read; in a stripped executable there is none and symbols
        // stays empty.
        if (sections[s].sh_type != SHT_SYMTAB)
            continue;

        // sh_link names the string table that holds these symbols' names.
        const auto& strings = sections[sections[s].sh_link];
        const auto* entries = reinterpret_cast<const Elf64_Sym*> (image.data() + sections[s].sh_offset);
        const auto count = sections[s].sh_size / sizeof (Elf64_Sym);

        for (std::size_t i = 0; i < count; ++i)
        {
            const auto type = ELF64_ST_TYPE (entries[i].st_info);

            if ((type != STT_FUNC && type != STT_OBJECT) || entries[i].st_value == 0)
                continue;

            const auto start = self.bias + entries[i].st_value;
            // A symbol of size 0 still covers its own first byte.
            symbols.push_back ({ start, start + std::max<std::uint64_t> (entries[i].st_size, 1),
                                 image.data() + strings.sh_offset + entries[i].st_name });
        }
    }

    // symbolAt() relies on this order for its binary search.
    std::sort (symbols.begin(), symbols.end(), [] (const Symbol& a, const Symbol& b) { return a.start < b.start; });
}

std::pair<std::uint64_t, std::uint64_t> FaultOwners::mappingOf (std::uint64_t address)
{
    // Read afresh on each call, so it reflects the mappings as they are now.
    std::ifstream maps ("/proc/self/maps");
    std::string line;

    while (std::getline (maps, line))
    {
        unsigned long long from = 0, to = 0;

        if (std::sscanf (line.c_str(), "%llx-%llx", &from, &to) == 2 && address >= from && address < to)
            return { from, to };
    }

    return { 0, 0 };
}

const FaultOwners::Symbol* FaultOwners::symbolAt (std::uint64_t address) const
{
    // The symbol before the first one starting above address is the last one starting at or below
    // it. With symbols at 0x1000 (size 0x20) and 0x2000, 0x1010 finds the first and 0x1030, past
    // its end, finds none.
    auto after = std::upper_bound (symbols.begin(), symbols.end(), address,
                                   [] (std::uint64_t a, const Symbol& s) { return a < s.start; });

    if (after == symbols.begin())
        return nullptr;

    const auto& candidate = *std::prev (after);
    return address < candidate.end ? &candidate : nullptr;
}

namespace
{
/** A demangled name as "scope::name": without the return type that the names
    of template functions begin with, nor the thunk or guard it may be. */
std::string qualifiedName (std::string name)
{
    for (const char* prefix : { "non-virtual thunk to ", "virtual thunk to ", "guard variable for " })
        if (name.rfind (prefix, 0) == 0)
            name = name.substr (std::strlen (prefix));

    // Up to the parameter list, a space outside brackets ends a return type.
    int depth = 0;
    std::size_t nameStart = 0;

    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const auto c = name[i];

        // Skipped whole so its parentheses and space end neither the name nor a return type.
        if (name.compare (i, 21, "(anonymous namespace)") == 0)
        {
            i += 20;
        }
        else if (name.compare (i, 8, "operator") == 0 && (i == 0 || name[i - 1] == ':' || name[i - 1] == ' '))
        {
            // Its symbol ("()", "new", "<<", " bool") belongs to the name.
            auto end = i + 8;

            if (name.compare (end, 2, "()") == 0)
                end += 2;

            while (end < name.size() && name[end] != '(')
                ++end;

            // The loop's ++i then lands on the '(' that ends the name.
            i = end - 1;
        }
        else if (c == '<' || c == '{' || c == '[')
            ++depth;
        else if (c == '>' || c == '}' || c == ']')
            --depth;
        else if (c == '(' && depth == 0)
            break;
        else if (c == ' ' && depth == 0)
            nameStart = i + 1;
    }

    return name.substr (nameStart);
}
} // namespace

std::string FaultOwners::nameAt (std::uint64_t address) const
{
    const auto* s = symbolAt (address);

    if (s == nullptr)
        return {};

    int status = 0;
    // The demangled buffer is malloc'd and freed by std::free; a name that does not demangle, such
    // as a C symbol, is used as it stands.
    std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (s->name.c_str(), nullptr, nullptr, &status), std::free);
    return qualifiedName (status == 0 && demangled != nullptr ? demangled.get() : s->name);
}

bool FaultOwners::inProgramText (std::uint64_t address) const { return within (programText, address); }

FaultOwner FaultOwners::ownerOfName (const std::string& name)
{
    // Tested by prefix in this order; "__gnu_cxx::" is also caught by the "__" check.
    if (name.rfind ("juce::", 0) == 0)
        return FaultOwner::juce;

    if (name.rfind ("lyrntest::", 0) == 0 || name.rfind ("testing::", 0) == 0)
        return FaultOwner::host;

    if (name.rfind ("std::", 0) == 0 || name.rfind ("__gnu_cxx::", 0) == 0 || name.rfind ("__", 0) == 0)
        return FaultOwner::system;

    return FaultOwner::plugin;
}

FaultOwner FaultOwners::ownerOf (const PageFaultSampler::Fault& fault) const
{
    // Host ranges win over everything, so a host buffer that lies on the heap still counts as the
    // host's.
    if (within (host, fault.address))
        return FaultOwner::host;

    if (within (keptOutOfForks, fault.address))
        return FaultOwner::plugin;

    // A global of the program: whose it is, by its name.
    if (within (programImage, fault.address))
    {
        const auto name = nameAt (fault.address);
        // A global with no symbol covering it counts as system.
        return name.empty() ? FaultOwner::system : ownerOfName (name);
    }

    return within (heap, fault.address) ? FaultOwner::juce : FaultOwner::system;
}

FaultOwners::Maker FaultOwners::makerOf (const AllocationLog::Block& block) const
{
    Maker maker;

    for (int i = 0; i < block.depth; ++i)
    {
        // A return address: the call that made it lies just before it.
        const auto code = (std::uint64_t) block.frames[i] - 1;

        if (! inProgramText (code))
            continue; // the C++ library's own code, called from ours or JUCE's

        const auto name = nameAt (code);

        // The standard library and operator new allocate on behalf of a caller, so the search goes
        // one frame further out.
        const bool helper = ownerOfName (name) == FaultOwner::system || name.rfind ("operator new", 0) == 0;
        const bool container = name.rfind ("juce::HeapBlock<", 0) == 0 || name.rfind ("juce::ArrayBase<", 0) == 0
                            || name.rfind ("juce::AudioBuffer<", 0) == 0 || name.rfind ("juce::MemoryBlock::", 0) == 0;

        // With no frame left, the maker stays system with an empty function name.
        if (name.empty() || helper || container)
            continue;

        maker = { ownerOfName (name), name };
        return maker;
    }

    return maker;
}

std::string FaultOwners::describe (const PageFaultSampler::Fault& fault) const
{
    auto nameOf = [this] (std::uint64_t address) -> std::string
    {
        auto name = nameAt (address);

        if (! name.empty())
            return name;

        std::ostringstream hex;
        hex << "0x" << std::hex << address;
        return hex.str();
    };

    // "called from" is added only when the faulting instruction lies outside the program, in a
    // library, and a caller was found in its stack, e.g. "plug-in: Engine::table written by 0x7f12
    // called from Engine::reset()".
    return toString (ownerOf (fault)) + std::string (": ") + nameOf (fault.address) + " written by " + nameOf (fault.ip)
         + (inProgramText (fault.ip) || fault.caller == 0 ? std::string() : " called from " + nameOf (fault.caller));
}
} // namespace lyrntest
