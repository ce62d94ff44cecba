#include "engine/store/FolderLock.h"

#include <unistd.h>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#endif

namespace engine {

std::unique_ptr<FolderLock> FolderLock::take(const std::string& file, Outcome& outcome, std::string& error) {
#ifdef __EMSCRIPTEN__
    (void)file;
    (void)error;
    outcome = Outcome::taken;
    return std::unique_ptr<FolderLock>(new FolderLock(-1));
#else
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const int createError = errno;
    // A lock file someone else made may be readable only; flock works on that too.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        outcome = Outcome::unavailable;
        error = "cannot make the lock file " + file + ": " + std::strerror(createError);
        return nullptr;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int why = errno;
        ::close(fd);
        outcome = why == EWOULDBLOCK ? Outcome::heldElsewhere : Outcome::unsupported;
        error = why == EWOULDBLOCK ? "another shamble process holds the lock file " + file
                                   : "cannot lock " + file + ": " + std::strerror(why);
        return nullptr;
    }
    outcome = Outcome::taken;
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
#endif
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
