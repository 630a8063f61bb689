#include "core/ForkSafeHeap.h"

#include "core/ForkSafeSlabs.h"

#include <type_traits>

namespace corvane
{
namespace
{
// Constant-initialised (constexpr constructor) and never destroyed: ready
// before any static constructor runs, and still there for an instance
// deleted during static destruction.
ForkSafeSlabs sharedSlabs;
static_assert (std::is_trivially_destructible_v<ForkSafeSlabs>);
} // namespace

void* ForkSafeHeap::allocate (std::size_t size, std::size_t alignment)
{
    return sharedSlabs.allocate (size, alignment);
}

void ForkSafeHeap::release (void* block, std::size_t size, std::size_t alignment) noexcept
{
    sharedSlabs.release (block, size, alignment);
}

std::size_t ForkSafeHeap::getMappedBytes() noexcept
{
    return sharedSlabs.getMappedBytes();
}
} // namespace corvane
