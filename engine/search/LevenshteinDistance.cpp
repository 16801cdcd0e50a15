/*
 * Fills the edit-distance matrix row by row and returns the last cell of the final row; against an
 * empty text the distance is the other's length.
 */
#include "LevenshteinDistance.h"

#include <algorithm>
#include <vector>

int levenshteinDistance(std::string a, std::string b)
{
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    if (n == 0)
        return static_cast<int>(m);
    if (m == 0)
        return static_cast<int>(n);

    // Only the last three rows of the matrix are ever read, so the memory
    // stays linear however long the texts are.
    std::vector<int> twoBack(m + 1), previous(m + 1), current(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        previous[j] = static_cast<int>(j);

    for (std::size_t i = 1; i <= n; ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 2 && j > 2) {
                // For abcd and abdc at i = j = 4, twoBack[2] is 0 and both letters match
                // crosswise, so the swap costs 1 where two substitutions cost 2.
                int swapped = twoBack[j - 2] + 1;
                if (a[i - 2] != b[j - 1])
                    ++swapped;
                if (a[i - 1] != b[j - 2])
                    ++swapped;
                best = std::min(best, swapped);
            }
            current[j] = best;
        }
        // Rotates the buffers: the finished row becomes previous, where the result is read at the
        // end, and the oldest is overwritten next.
        std::swap(twoBack, previous);
        std::swap(previous, current);
    }
    return previous[m];
}
