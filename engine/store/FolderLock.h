#pragma once

#include <memory>
#include <string>

namespace engine {

// An exclusive advisory lock on a file, held until the object goes. The system
// drops it when the process ends however it ends, so a killed game leaves no
// stale lock behind. Two locks on one file conflict even within one process.
// In the browser there is only ever one process and every lock is taken.
class FolderLock {
public:
    enum class Outcome {
        taken,          // this object holds it
        heldElsewhere,  // another process (or another lock object) has it
        unavailable,    // the file cannot be made or opened (read-only folder, full disk)
        unsupported,    // the file system keeps no such locks
    };

    // Takes the lock on `file`, creating the file if it is not there. `error`
    // says why on anything but `taken`; the result is null then.
    static std::unique_ptr<FolderLock> take(const std::string& file, Outcome& outcome, std::string& error);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace engine
