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

    // Before an account's ranked values change: its place, size() when it is not ranked.
    size_t placeOf(const LobbyAccount& account) const;
    // After the change: the account moves from that place to where it now belongs (in or
    // out of the order), the accounts between shifting by one.
    void moved(const LobbyAccount& account, size_t from);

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
