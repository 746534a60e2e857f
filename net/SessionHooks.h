#pragma once

// What the session layer asks of the lobby client, which fills these when it starts.

// On the host of a TCP/IP session, at every join and leave: the session's player count now.
extern void (*onHostedPlayerCountChanged)(int players);

// The local IPv4 address (dotted) of an open lobby socket; 0 when none is open.
extern int (*lobbySocketAddress)(char dotted[16]);
