#include "engine/CentsToRatioTable.h"

#include <array>
#include <cmath>

namespace
{
struct Values
{
    Values() noexcept
    {
        // The double nearest 2^(1/1200), raised per entry and narrowed.
        constexpr double centRatio = 1.000577789506555;

        for (int i = 0; i < CentsToRatioTable::size; ++i)
            values[static_cast<size_t> (i)] = static_cast<float> (std::pow (centRatio, static_cast<double> (i + CentsToRatioTable::lowest)));
    }

    std::array<float, CentsToRatioTable::size> values {};
};
} // namespace

const float* CentsToRatioTable::centre() noexcept
{
    static const Values table;
    return table.values.data() - lowest;
}
