#include "labelrows.h"

#include <algorithm>
#include <limits>

namespace dravix {

std::vector<std::optional<int>> labelRows(const std::vector<LabelSpan>& labels, int rows,
                                          double gap)
{
    std::vector<std::optional<int>> placed(labels.size());
    // Where each row's rightmost label ends.
    std::vector<double> ends(static_cast<std::size_t>(std::max(rows, 0)),
                             -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < labels.size(); ++i) {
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
