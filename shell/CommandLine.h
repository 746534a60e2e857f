#pragma once

// The command line: "-net" alone hosts the game of the game-connect file, and three words
// with "-ip" second join the address of the third, both without menus.
extern int quickLaunchMode;
extern int launchHostsGame;
extern char launchAddress[1024];

void parseCommandLine(const char* commandLine);
