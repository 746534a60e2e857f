#pragma once

// Hands the menu input, the text entry and the kit's overlays to the main loop and the
// menu frame, which reach them through the shell's hooks.
void installInterfaceHooks();
