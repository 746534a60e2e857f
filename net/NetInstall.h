#pragma once

// Fills the shell's hooks of the session layer, the packet channel and the lobby client.
void installNet();
