#include "core/ForkSafeStack.h"

#include "core/ForkSafeMemory.h"

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LYRN_SWITCH_STACKS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define LYRN_SWITCH_STACKS 0
 #endif
#endif

#ifndef LYRN_SWITCH_STACKS
 #if defined(__x86_64__)
  #define LYRN_SWITCH_STACKS 1
 #else
  #define LYRN_SWITCH_STACKS 0
 #endif
#endif

#if LYRN_SWITCH_STACKS
// lyrnCallOnStack (top, function, argument) calls function (argument) with the stack
// pointer at top (16-byte aligned) and returns on the caller's stack. The frame
// pointer holds the caller's stack pointer meanwhile, and the unwind table says so:
// debuggers, profilers and exceptions find their way back across.
extern "C" void lyrnCallOnStack (void* top, void (*function) (void*), void* argument);

asm (R"(
    .text
    .p2align 4
    .globl lyrnCallOnStack
    .hidden lyrnCallOnStack
    .type lyrnCallOnStack, @function
lyrnCallOnStack:
    .cfi_startproc
    endbr64
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq %rdi, %rsp
    movq %rdx, %rdi
    callq *%rsi
    movq %rbp, %rsp
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size lyrnCallOnStack, .-lyrnCallOnStack
)");
#endif

namespace corvane
{
ForkSafeStack::ForkSafeStack (std::size_t bytes)
{
   #if LYRN_SWITCH_STACKS
    const auto page = ForkSafeMemory::pageSize();
    numBytes = (bytes + page - 1) / page * page;
    pages = ForkSafeMemory::allocate (numBytes + page);

    // The lowest page is a guard: a render that ran off the end faults there, as it
    // would on any thread's stack, rather than writing over other memory.
    mprotect (pages, page, PROT_NONE);
   #else
    (void) bytes;
   #endif
}

ForkSafeStack::~ForkSafeStack()
{
    if (pages != nullptr)
        ForkSafeMemory::release (pages, numBytes + ForkSafeMemory::pageSize());
}

void ForkSafeStack::runOnStack (void (*function) (void*), void* argument)
{
   #if LYRN_SWITCH_STACKS
    lyrnCallOnStack (static_cast<char*> (pages) + ForkSafeMemory::pageSize() + numBytes, function, argument);
   #else
    function (argument);
   #endif
}

std::size_t ForkSafeStack::getDeepestUse() const noexcept
{
    if (pages == nullptr)
        return 0;

    // The pages were zeroed when mapped: the lowest byte written marks the depth.
    const auto* bottom = static_cast<const unsigned char*> (pages) + ForkSafeMemory::pageSize();
    std::size_t untouched = 0;

    while (untouched < numBytes && bottom[untouched] == 0)
        ++untouched;

    return numBytes - untouched;
}

std::size_t ForkSafeStack::getSize() const noexcept { return numBytes; }
} // namespace corvane
