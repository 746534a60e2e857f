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

size_t RankingOrder::placeOf(const LobbyAccount& account) const {
    auto at = std::lower_bound(order_.begin(), order_.end(), &account,
                               [this](const LobbyAccount* x, const LobbyAccount* y) { return before(x, y); });
    return at != order_.end() && *at == &account ? static_cast<size_t>(at - order_.begin()) : order_.size();
}

void RankingOrder::moved(const LobbyAccount& account, size_t from) {
    auto less = [this](const LobbyAccount* x, const LobbyAccount* y) { return before(x, y); };
    if (from >= order_.size()) {
        if (ranked(account)) order_.insert(std::lower_bound(order_.begin(), order_.end(), &account, less), &account);
        return;
    }
    const auto at = order_.begin() + static_cast<std::ptrdiff_t>(from);
    if (!ranked(account)) {
        order_.erase(at);
    } else if (at != order_.begin() && before(&account, *(at - 1))) {
        // Up: the accounts from its new place to its old one shift down by one.
        std::rotate(std::upper_bound(order_.begin(), at, &account, less), at, at + 1);
    } else if (at + 1 != order_.end() && before(*(at + 1), &account)) {
        std::rotate(at, at + 1, std::lower_bound(at + 1, order_.end(), &account, less));
    }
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
