#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "engine/store/ProgressStore.h"

namespace engine {

// The developer commands on the progress store; `args` are the words after
// `shamble store`: `get KEY`, `set KEY VALUE`, `list`, `clear`. Returns the
// exit code: 0 on success, 1 when a write did not reach the disk, 2 on bad
// usage or a VALUE that is not a whole number in the 32-bit range.
int runStoreCommand(const std::vector<std::string>& args, ProgressStore& store, std::ostream& out,
                    std::ostream& err);

const char* storeCommandUsage();

}  // namespace engine
