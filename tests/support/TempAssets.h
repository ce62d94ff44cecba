/*
 * Gives each test its own folder under the system's temporary directory, filled through write()
 * and deleted with the object, so it must outlive any engine reading from it.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A throwaway asset folder: write scene and template files, point an Engine at root().
class TempAssets {
public:
    TempAssets() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("shamble-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "scenes");
        std::filesystem::create_directories(root_ / "resources");
    }
    ~TempAssets() {
        // The error code overload reports a failed delete without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would delete the folder while the other still used it.
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    std::string root() const { return root_.string(); }
    void write(const std::string& relative, const std::string& text) const {
        auto p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the semicolon, so the text is on file before write()
        // returns.
        std::ofstream(p) << text;
    }
    void scene(const std::string& name, const std::string& text) const { write("scenes/" + name + ".json", text); }
    void resource(const std::string& path, const std::string& text) const { write("resources/" + path + ".json", text); }

private:
    std::filesystem::path root_;
};
