#pragma once
#include <cstdint>

// The two lobby servers the outside launcher chose (registry key SelectServer): the game
// server (channel 100) and the ladder server (channel 101).
struct ServerSelection {
    char tcpHost[50];  // "TcpDNS", always zero-terminated
    char ladderHost[50];  // "LadderDNS", always zero-terminated
    uint32_t tcpPort;     // "TcpPort"
    uint32_t ladderPort;  // "LadderPort"
};

extern ServerSelection serverSelection;

// Empties both host names and ports.
void clearServerSelection();
