// A progress file's -wal, read before SQLite may replay it: any bytes give a
// verdict, and one that lets the log be replayed never comes with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/store/StoreStamp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first bytes choose the file's stamp, as its header would.
    if (size < 8) return 0;
    engine::StoreStamp mine;
    mine.applicationId = (data[0] & 1) ? engine::StoreStamp::kApplicationId : 0;
    mine.storeId = std::uint32_t(data[1]) << 24 | std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 8 | data[4];
    mine.pageSize = (data[5] & 1) ? 0 : 512u << (data[6] % 8);
    std::istringstream wal(std::string(reinterpret_cast<const char*>(data) + 8, size - 8));
    std::string why;
    const engine::WalVerdict verdict = engine::checkWal(wal, mine, "progress.db", why);
    if ((verdict == engine::WalVerdict::foreign) == why.empty()) std::abort();
    return 0;
}
