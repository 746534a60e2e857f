#pragma once

// Fills the shell's hooks of the Console and the world.
void installWorld();
