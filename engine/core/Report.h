#pragma once

#include <functional>
#include <nlohmann/json.hpp>

namespace engine {

class Engine;

// Parts of the game add what they have to say to the end-of-run report.
using ReportWriter = std::function<void(Engine&, nlohmann::json&)>;

class ReportWriters {
public:
    static void add(ReportWriter writer) { list().push_back(std::move(writer)); }
    static void writeAll(Engine& engine, nlohmann::json& report) {
        for (auto& w : list()) w(engine, report);
    }
    static void clear() { list().clear(); }

private:
    static std::vector<ReportWriter>& list() {
        static std::vector<ReportWriter> l;
        return l;
    }
};

}  // namespace engine
