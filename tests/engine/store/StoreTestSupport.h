/*
 * Gives a test a private directory for its files: the constructor creates it on disk, file()
 * builds paths inside it, and the destructor deletes the whole tree, so whatever uses those paths
 * has to finish before the object goes out of scope.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device random;
        // Process id, per-process counter and random number together keep parallel test runs and
        // several instances in one process apart.
        path_ = std::filesystem::temp_directory_path() /
                ("shamble-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // Passing an error_code keeps a failed removal from throwing out of the destructor, which
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};
