#pragma once

// Installs the game selection screens and lobbies and fills their shell hooks.
void installScreens();
