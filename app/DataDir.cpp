/*
 * Tries XDG_DATA_HOME, then HOME, then a folder under the working directory; a variable set to
 * nothing counts as unset.
 */
#include "app/DataDir.h"

#include <cstdlib>

namespace app {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/shamble";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/shamble";
    return "./shamble-data";
}

}  // namespace app
