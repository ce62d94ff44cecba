#pragma once

#include <memory>
#include <string>

#include "engine/store/ProgressStore.h"

namespace app {

// The progress store this platform keeps: the SQLite file in `dataDir` natively; in
// the browser the page's storage, whose writes outlive a tab closed right after them
// (what an older version kept in `dataDir` is copied over once). Never null.
std::unique_ptr<engine::ProgressStore> openGameStore(const std::string& dataDir);

// For looking only (`store get|list`): nothing is created or written natively;
// null with `why` when the file is there but cannot be read.
std::unique_ptr<engine::ProgressStore> readGameStore(const std::string& dataDir, std::string& why);

}  // namespace app
