#include "core/DataFolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cw {

bool DataFolderLock::Acquire(const std::filesystem::path& folder, Mode mode, std::string* error) {
  Release();
#ifdef __EMSCRIPTEN__
  (void)folder;
  (void)mode;
  (void)error;
  return true;
#else
  std::error_code ec;
  if (mode == Mode::Exclusive) std::filesystem::create_directories(folder, ec);
  const std::string file = (folder / kFileName).string();
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // Nothing to lock with: a read-only folder without a lock file, or no folder at all. No
  // Carworks process can write a store there either.
  if (fd < 0) return true;
  if (::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int why = errno;
    ::close(fd);
    if (error)
      *error = why == EWOULDBLOCK ? "the data folder " + folder.string() + " is in use by another Carworks process (the game, a save command or the simulation); close it and try again"
                                  : "cannot lock the data folder " + folder.string() + ": " + std::strerror(why);
    return false;
  }
  fd_ = fd;
  return true;
#endif
}

void DataFolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace cw
