#include "app/GameStore.h"

#include "engine/store/BrowserStore.h"

namespace app {

std::unique_ptr<engine::ProgressStore> openGameStore(const std::string& dataDir) {
    if (engine::inPage()) return engine::openBrowserStore(engine::pageStorage(), dataDir);
    return engine::openProgressStore(dataDir);
}

std::unique_ptr<engine::ProgressStore> readGameStore(const std::string& dataDir, std::string& why) {
    if (engine::inPage()) return openGameStore(dataDir);
    return engine::readProgressStore(dataDir, why);
}

}  // namespace app
