#pragma once
#include <cstddef>
#include <vector>

#include "tools/qorvlobby/LobbyAccount.h"

namespace lobbyserver {

// The accounts in the order of one ranking column, kept sorted as their records change, so a
// ranking page is a slice and a standing a search instead of a sort of every account. Highest
// first; equal values by name, the order of the account table; a rating that is not a number
// ranks below every other. The order holds pointers: an account stays where it is stored.
class RankingOrder {
public:
    enum class Column { kills, points, rating };

    // playedOnly: only the accounts that have played a battle are ranked.
    explicit RankingOrder(Column column, bool playedOnly = false) : column_(column), playedOnly_(playedOnly) {}

    // Call remove before an account's ranked values change and add after, with the same
    // account: the place is found by the values it has when called.
    void add(const LobbyAccount& account);
    void remove(const LobbyAccount& account);

    size_t size() const { return order_.size(); }
    const LobbyAccount& at(size_t place) const { return *order_[place]; }
    // How many ranked accounts have a value greater than this one's.
    size_t countAbove(const LobbyAccount& account) const;
    size_t heldBytes() const { return order_.capacity() * sizeof(const LobbyAccount*); }

private:
    double value(const LobbyAccount& account) const;
    bool before(const LobbyAccount* a, const LobbyAccount* b) const;
    bool ranked(const LobbyAccount& account) const { return !playedOnly_ || account.games > 0; }

    Column column_;
    bool playedOnly_;
    std::vector<const LobbyAccount*> order_;
};

}  // namespace lobbyserver
