#include "game/crates/CratesCommand.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>

#include "engine/core/Random.h"
#include "game/crates/CrateManager.h"

namespace {

constexpr long long kMostDraws = 100'000'000;

template <typename T>
bool parseWhole(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars stops at the first character it cannot use, so requiring the end pointer rejects
    // "12x"; a value too large for T is caught by the error code.
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

int bad(std::ostream& err, const std::string& why) {
    err << "crates: " << why << "\nusage: " << cratesCommandUsage() << '\n';
    return 2;
}

}  // namespace

const char* cratesCommandUsage() { return "shamble crates draw N [CRATE] [--seed S]   (CRATE: 1, 2, 3 or its name)"; }

int runCratesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> words;
    std::optional<unsigned long long> seed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--seed") {
            words.push_back(args[i]);
            continue;
        }
        unsigned long long s = 0;
        if (i + 1 >= args.size() || !parseWhole(args[i + 1], s))
            return bad(err, "--seed needs a whole number" + (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string()));
        seed = s;
        ++i;
    }
    if (words.empty() || words[0] != "draw") return bad(err, words.empty() ? "what to do? (draw)" : "unknown command '" + words[0] + "'");
    if (words.size() < 2) return bad(err, "draw needs a number of draws");
    if (words.size() > 3) return bad(err, "too many arguments ('" + words[3] + "')");
    long long draws = 0;
    if (!parseWhole(words[1], draws) || draws < 1 || draws > kMostDraws)
        return bad(err, "N must be a whole number from 1 to " + std::to_string(kMostDraws) + ", not '" + words[1] + "'");

    CrateManager::buildCatalogue();
    const Crate* crate = CrateManager::crateNumber(1);
    if (words.size() == 3) {
        int number = 0;
        crate = nullptr;
        if (parseWhole(words[2], number)) crate = CrateManager::crateNumber(number);
        for (int n = 1; n <= 3 && !crate; ++n)
            if (CrateManager::crateNumber(n)->getCrateName() == words[2]) crate = CrateManager::crateNumber(n);
        if (!crate)
            return bad(err, "no crate '" + words[2] + "' (1, 2, 3, \"" + CrateManager::crateNumber(1)->getCrateName() + "\", \"" +
                                CrateManager::crateNumber(2)->getCrateName() + "\" or \"" +
                                CrateManager::crateNumber(3)->getCrateName() + "\")");
    }

    if (seed) engine::random::seed(*seed);
    std::vector<std::pair<std::string, long long>> counts;
    crate->rewards.forEach([&](const CrateItem& item) { counts.emplace_back(item.getId(), 0); });
    long long none = 0;
    for (long long d = 0; d < draws; ++d) {
        std::optional<CrateItem> item = crate->getReward();
        if (!item) {
            ++none;
            continue;
        }
        for (auto& [id, count] : counts)
            if (id == item->getId()) ++count;
    }

    out << crate->getCrateName() << ": " << draws << " draws, "
        << (seed ? "seed " + std::to_string(*seed) : std::string("unseeded")) << '\n';
    char line[160];
    std::snprintf(line, sizeof line, "%-12s %7s %12s %12s\n", "reward", "chance", "count", "expected");
    out << line;
    size_t row = 0;
    crate->rewards.forEach([&](const CrateItem& item) {
        const double expected = static_cast<double>(draws) * item.getProbability() / 100.0;
        std::snprintf(line, sizeof line, "%-12s %6s%% %12lld %12.1f\n", item.getId().c_str(),
                      formatProbability(item.getProbability()).c_str(), counts[row++].second, expected);
        out << line;
    });
    if (none > 0) {
        std::snprintf(line, sizeof line, "%-12s %7s %12lld %12.1f\n", "none", "", none, 0.0);
        out << line;
    }
    return 0;
}
