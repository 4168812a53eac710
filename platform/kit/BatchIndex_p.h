#pragma once

#include <iterator>
#include <map>
#include <set>

namespace platform::kit {

// Index bookkeeping shared by the list views' batch updates.

// Where `old` lands after removing `deleted` (old indices) and adding `inserted` (new indices).
inline int indexAfterUpdate(int old, const std::set<int>& deleted, const std::set<int>& inserted)
{
    int n = old - int(std::distance(deleted.begin(), deleted.lower_bound(old)));
    for (int i : inserted) {
        if (i <= n)
            ++n;
        else
            break;
    }
    return n;
}

// The indices a batch recorded for `section`; none when it recorded nothing there.
inline const std::set<int>& indicesIn(const std::map<int, std::set<int>>& bySection, int section)
{
    static const std::set<int> none;
    auto it = bySection.find(section);
    return it == bySection.end() ? none : it->second;
}

} // namespace platform::kit
