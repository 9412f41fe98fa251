#include "labelrows.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace dravix {

std::vector<std::optional<int>> labelRows(const std::vector<LabelSpan>& labels, int rows,
                                          double gap)
{
    std::vector<std::optional<int>> placed(labels.size());
    // Where each row's rightmost label ends.
    std::vector<double> ends(static_cast<std::size_t>(std::max(rows, 0)),
                             -std::numeric_limits<double>::infinity());
    // Left to right, whatever the order given: a label near the right edge may be drawn left
    // of its mark.
    std::vector<std::size_t> order(labels.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return labels[a].left < labels[b].left; });
    for (const std::size_t i : order) {
        const auto row = std::find_if(ends.begin(), ends.end(),
                                      [&](double end) { return end + gap <= labels[i].left; });
        if (row == ends.end())
            continue;
        *row = labels[i].right;
        placed[i] = static_cast<int>(row - ends.begin());
    }
    return placed;
}

} // namespace dravix
