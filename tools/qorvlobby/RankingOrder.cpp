#include "tools/qorvlobby/RankingOrder.h"

#include <algorithm>
#include <cmath>

namespace lobbyserver {

double RankingOrder::value(const LobbyAccount& account) const {
    switch (column_) {
    case Column::kills:
        return account.kills;
    case Column::points:
        return account.points;
    case Column::rating:
        break;
    }
    return account.rating;
}

// A strict order even for ratings that are not numbers (a client's record may carry one), so
// the searches below always find what they look for.
bool RankingOrder::before(const LobbyAccount* a, const LobbyAccount* b) const {
    const double va = value(*a), vb = value(*b);
    const bool nanA = std::isnan(va), nanB = std::isnan(vb);
    if (nanA != nanB) return nanB;
    if (!nanA && va != vb) return va > vb;
    return a->name < b->name;
}

void RankingOrder::add(const LobbyAccount& account) {
    if (!ranked(account)) return;
    auto at = std::lower_bound(order_.begin(), order_.end(), &account,
                               [this](const LobbyAccount* x, const LobbyAccount* y) { return before(x, y); });
    if (at != order_.end() && *at == &account) return;
    order_.insert(at, &account);
}

void RankingOrder::remove(const LobbyAccount& account) {
    auto at = std::lower_bound(order_.begin(), order_.end(), &account,
                               [this](const LobbyAccount* x, const LobbyAccount* y) { return before(x, y); });
    if (at != order_.end() && *at == &account) order_.erase(at);
}

size_t RankingOrder::countAbove(const LobbyAccount& account) const {
    const double mine = value(account);
    // Numbers come first, highest first: those above are a leading run (none above a rating
    // that is not a number, for no comparison with it holds).
    auto end = std::partition_point(order_.begin(), order_.end(), [&](const LobbyAccount* other) {
        return value(*other) > mine;
    });
    return static_cast<size_t>(end - order_.begin());
}

}  // namespace lobbyserver
