/*
 * Writes template files into a temporary folder, which an Engine can take as its asset root, and
 * deletes the folder on destruction.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A scratch asset folder for a benchmark's own templates.
class BenchAssets {
public:
    // The process id keeps parallel runs apart, but two instances in one process would share the
    // folder.
    BenchAssets() : root_(std::filesystem::temp_directory_path() / ("shamble-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root_ / "resources");
        std::filesystem::create_directories(root_ / "scenes");
    }
    ~BenchAssets() {
        // With an error code, a failed removal does not throw from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root() const { return root_.string(); }
    void resource(const std::string& path, const std::string& text) const {
        auto p = root_ / "resources" / (path + ".json");
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

private:
    std::filesystem::path root_;
};
