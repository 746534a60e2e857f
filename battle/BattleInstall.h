#pragma once

// Fills the Console's mode drivers and services of the battle runtime.
void installBattle();
