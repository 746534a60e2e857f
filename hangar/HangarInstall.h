#pragma once

// Installs the pilot, hangar and options screens and fills their shell hooks.
void installHangar();
