/*
 * Finds a longest rising run by binary search over the best run ends so far, then walks the
 * `previous` links back to mark it.
 */
#include "common_widgets/keyed_list_model.h"

namespace brelvo {

std::vector<bool> longestRisingRun(const std::vector<int>& positions)
{
    // Patience sorting: tails[k] is the index ending the lowest-ending rising run of length k + 1.
    std::vector<int> tails;
    std::vector<int> previous(positions.size(), -1);
    for (int i = 0; i < int(positions.size()); ++i) {
        // For {2, 0, 1}, 0 replaces 2 as the end of length 1, 1 extends it, and the result is
        // {false, true, true}.
        const auto place = std::lower_bound(tails.begin(), tails.end(), positions[i],
                                            [&](int tail, int position) { return positions[tail] < position; });
        if (place != tails.begin())
            previous[i] = *(place - 1);
        if (place == tails.end())
            tails.push_back(i);
        else
            *place = i;
    }
    std::vector<bool> onRun(positions.size(), false);
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
        onRun[i] = true;
    return onRun;
}

}  // namespace brelvo
