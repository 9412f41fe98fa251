#pragma once

#include <optional>
#include <vector>

namespace dravix {

// A label's horizontal extent, in pixels.
struct LabelSpan
{
    double left = 0;
    double right = 0;
};

// The row each label goes in so that no two in a row overlap: taken from left to right, the
// first row, counted from 0, whose labels all end left of it (with `gap` to spare). One that
// finds no free row among `rows` gets none and is left out.
[[nodiscard]] std::vector<std::optional<int>> labelRows(const std::vector<LabelSpan>& labels,
                                                        int rows, double gap);

} // namespace dravix
