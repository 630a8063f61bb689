#include "core/ForkSafeStack.h"

// Windows has no fork: the render runs on the caller's stack.
namespace corvane
{
ForkSafeStack::ForkSafeStack (std::size_t) {}

ForkSafeStack::~ForkSafeStack() = default;

void ForkSafeStack::runOnStack (void (*function) (void*), void* argument)
{
    function (argument);
}

std::size_t ForkSafeStack::getDeepestUse() const noexcept { return 0; }

std::size_t ForkSafeStack::getSize() const noexcept { return 0; }
} // namespace corvane
