#include "platform/nearest_name.h"

#include <algorithm>
#include <vector>

namespace {

// Edits (insert, delete, replace, swap of neighbours) from one name to the
// other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    const std::size_t m = b.size();
    std::vector<std::size_t> d((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i) {
        at(i, 0) = i;
    }
    for (std::size_t j = 0; j <= m; ++j) {
        at(0, j) = j;
    }
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best =
                std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, at(i - 2, j - 2) + 1);
            }
            at(i, j) = best;
        }
    }
    return at(n, m);
}

} // namespace

std::string NearestName(const std::string& unknown, const char* const* names, std::size_t count) {
    // A single dash before a long name ("-dir") is a slip of the same kind.
    std::string typed = unknown;
    if (typed.size() > 2 && typed[0] == '-' && typed[1] != '-') {
        typed = "-" + typed;
    }
    std::string nearest;
    std::size_t best = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = names[i];
        std::size_t distance = EditDistance(typed, name);
        // A known name that the unknown one starts ("--rad") is near too.
        if (typed.size() > 3 && name.rfind(typed, 0) == 0) {
            distance = std::min<std::size_t>(distance, 1);
        }
        if (nearest.empty() || distance < best) {
            nearest = name;
            best = distance;
        }
    }
    // Past a third of the name's letters, it is another word, not a slip.
    const std::size_t letters = nearest.size() > 2 ? nearest.size() - 2 : 0;
    if (nearest.empty() || best > std::max<std::size_t>(2, letters / 3)) {
        return "";
    }
    return nearest;
}
