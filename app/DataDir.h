#pragma once

#include <string>

namespace app {

// The per-user folder for the progress store and the log: the same folder SDL's
// pref path gives on Linux ($XDG_DATA_HOME/shamble, else ~/.local/share/shamble).
std::string defaultDataDir();

}  // namespace app
