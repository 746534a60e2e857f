/*
 * Looks up the message locale in the environment and provides a wait that follows the test counter
 * when that is fixed.
 */
#include "platform/window/SystemLocale.h"

#include <time.h>

#include <cstdlib>

#include "platform/base/Counter.h"

namespace platform {

std::string systemLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

void waitMilliseconds(uint32_t milliseconds) {
    if (counterIsFixed()) {
        advanceFixedCounter(milliseconds / 1000.0);
        return;
    }
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal can cut the sleep short; nanosleep then stores the remaining time in ts, and the
    // loop sleeps just that.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace platform
