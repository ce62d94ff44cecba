#include "app/GameStore.h"

#include "engine/store/BrowserStore.h"

namespace app {

std::unique_ptr<engine::ProgressStore> openGameStore(const std::string& dataDir) {
#ifdef __EMSCRIPTEN__
    return engine::openBrowserStore(engine::pageStorage(), dataDir);
#else
    return engine::openProgressStore(dataDir);
#endif
}

std::unique_ptr<engine::ProgressStore> readGameStore(const std::string& dataDir, std::string& why) {
#ifdef __EMSCRIPTEN__
    (void)why;
    return openGameStore(dataDir);
#else
    return engine::readProgressStore(dataDir, why);
#endif
}

}  // namespace app
