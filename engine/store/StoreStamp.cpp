#include "engine/store/StoreStamp.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <istream>
#include <vector>

namespace engine {

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t littleEndian32(const unsigned char* p) {
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// The log's running checksum: pairs of 32-bit words in the byte order its magic names.
struct Checksum {
    bool bigEndian = true;
    std::uint32_t s1 = 0, s2 = 0;

    void add(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint32_t x0 = bigEndian ? bigEndian32(data + i) : littleEndian32(data + i);
            const std::uint32_t x1 = bigEndian ? bigEndian32(data + i + 4) : littleEndian32(data + i + 4);
            s1 += x0 + s2;
            s2 += x1 + s1;
        }
    }
};

StoreStamp stampOf(const unsigned char* header) {
    const std::uint32_t pageSize = std::uint32_t(header[16]) << 8 | header[17];
    return {bigEndian32(header + 68), bigEndian32(header + 60), pageSize == 1 ? 65536u : pageSize};
}

std::string hex(std::uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xf];
    return out;
}

std::string describe(const StoreStamp& s) {
    return "application id " + hex(s.applicationId) + ", store id " + hex(s.storeId) + ", page size " +
           std::to_string(s.pageSize);
}

}  // namespace

StoreStamp readStamp(const std::string& file) {
    std::array<unsigned char, 100> header{};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return {};
    return stampOf(header.data());
}

WalVerdict checkWal(const std::string& file, std::string& why) {
    std::ifstream in(file + "-wal", std::ios::binary);
    return checkWal(in, readStamp(file), file, why);
}

WalVerdict checkWal(std::istream& in, const StoreStamp& mine, const std::string& file, std::string& why) {
    std::array<unsigned char, 32> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return WalVerdict::nothing;
    const std::uint32_t magic = bigEndian32(header.data());
    const std::uint32_t pageSize = bigEndian32(header.data() + 8);
    if ((magic & ~1u) != 0x377f0682 || bigEndian32(header.data() + 4) != 3007000 || pageSize < 512 ||
        pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return WalVerdict::nothing;
    Checksum sum{(magic & 1) != 0};
    sum.add(header.data(), 24);
    if (sum.s1 != bigEndian32(header.data() + 24) || sum.s2 != bigEndian32(header.data() + 28))
        return WalVerdict::nothing;  // SQLite starts such a log afresh

    const bool stamped = mine.applicationId == StoreStamp::kApplicationId;
    if (mine.pageSize != 0 && mine.pageSize != pageSize) {
        why = file + "-wal has pages of " + std::to_string(pageSize) + " bytes, " + file + " of " +
              std::to_string(mine.pageSize);
        return WalVerdict::foreign;
    }

    std::vector<unsigned char> frame(24 + pageSize);
    bool committed = false;
    bool firstPageInTransaction = false;
    std::string mismatch;  // in the transaction being read
    while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()))) {
        if (!std::equal(frame.begin() + 8, frame.begin() + 16, header.begin() + 16)) break;  // an older log's
        if (bigEndian32(frame.data()) == 0) break;  // no page: SQLite stops reading there too
        Checksum next = sum;
        next.add(frame.data(), 8);
        next.add(frame.data() + 24, pageSize);
        if (next.s1 != bigEndian32(frame.data() + 16) || next.s2 != bigEndian32(frame.data() + 20)) break;
        sum = next;
        if (bigEndian32(frame.data()) == 1) {
            firstPageInTransaction = true;
            StoreStamp logged = stampOf(frame.data() + 24);
            logged.pageSize = mine.pageSize;  // a page image's own field need not match a header-less file
            if (mismatch.empty() && logged != mine)
                mismatch = "its first page has " + describe(logged) + ", " + file + " has " + describe(mine);
        }
        if (bigEndian32(frame.data() + 4) == 0) continue;  // not the last frame of a commit
        if (mismatch.empty() && stamped && !firstPageInTransaction)
            mismatch = "it holds a commit without " + file + "'s stamp";
        if (!mismatch.empty()) {
            why = file + "-wal was not written for " + file + ": " + mismatch;
            return WalVerdict::foreign;
        }
        committed = true;
        firstPageInTransaction = false;
    }
    return committed ? WalVerdict::belongs : WalVerdict::nothing;
}

}  // namespace engine
