// Whole-file reads and safe replacement on POSIX, for the files the game
// keeps: nothing half-written, nothing replaced that was not meant to be; and
// the listings, removals and folders of the recorded games.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace plat {

namespace {

bool failed(std::string& reason, const std::string& what, int error) {
    reason = what + " (" + std::strerror(error) + ")";
    return false;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileRead readFile(const char* path, size_t maxBytes, std::vector<uint8_t>& out, std::string& reason) {
    out.clear();
    reason.clear();
#ifdef __EMSCRIPTEN__
    // Its file system drops O_NONBLOCK on the way to the host's, so a FIFO is
    // turned away before the open (the browser's own file system has none).
    struct stat first {};
    if (::stat(path, &first) == 0 && !S_ISREG(first.st_mode)) {
        reason = "it is not a regular file";
        return FileRead::NotRegular;
    }
#endif
    // Non-blocking, so that a FIFO of that name cannot hang the caller.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            reason = "there is no such file";
            return FileRead::Missing;
        }
        // A socket, for one, refuses to open at all.
        if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
            reason = "it is not a regular file";
            return FileRead::NotRegular;
        }
        reason = std::strerror(error);
        return FileRead::Unreadable;
    }
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return FileRead::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = "it is not a regular file";
        return FileRead::NotRegular;
    }
    // Never more than one byte past the bound, which tells a file too long;
    // the size the file tells is only a first guess (files in /proc tell 0).
    out.resize(size_t(std::min<uintmax_t>(uintmax_t(info.st_size), maxBytes)) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > maxBytes) break;
            out.resize(std::min(maxBytes + 1, 2 * got));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            out.clear();
            reason = std::strerror(error);
            return FileRead::Unreadable;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        out.clear();
        reason = "it is longer than " + std::to_string(maxBytes) + " bytes";
        return FileRead::TooLarge;
    }
    out.resize(got);
    return FileRead::Read;
}

bool replaceFile(const char* path, const uint8_t* data, size_t size, std::string& reason) {
    reason.clear();
    const std::string target = path;
    const std::string temp = target + ".tmp";
    // A link is replaced by the new file itself, never written through.
    struct stat old {};
    bool replacesRegular = false;
    if (::lstat(path, &old) == 0) {
        replacesRegular = S_ISREG(old.st_mode);
        if (!replacesRegular && !S_ISLNK(old.st_mode)) {
            reason = target + " is not a regular file";
            return false;
        }
    } else if (errno != ENOENT) {
        return failed(reason, "cannot look at " + target, errno);
    }
    // A temporary file left by a crash goes first, so that the new one is
    // created afresh with the mode it should have.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return failed(reason, "cannot remove the old " + temp, errno);
    // 0644 less the umask, as any new file; O_EXCL never follows a link.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return failed(reason, "cannot create " + temp, errno);
    bool ok = writeAll(fd, data, size) || failed(reason, "cannot write " + temp, errno);
    if (ok && replacesRegular)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0 || failed(reason, "cannot set the mode of " + temp, errno);
    if (ok) ok = ::fsync(fd) == 0 || failed(reason, "cannot flush " + temp + " to disk", errno);
    if (::close(fd) != 0 && ok) ok = failed(reason, "cannot close " + temp, errno);
    if (ok) ok = ::rename(temp.c_str(), path) == 0 || failed(reason, "cannot rename " + temp + " to " + target, errno);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is on disk only once the directory is. A directory that may
    // not be read cannot be flushed; the new file is in place all the same.
    const std::string directory = directoryOf(target);
    const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return true;
    ok = ::fsync(dir) == 0 || failed(reason, target + " is in place, but " + directory + " cannot be flushed to disk", errno);
    ::close(dir);
    return ok;
}

bool keepAside(const char* path, std::string& newName, std::string& reason) {
    newName.clear();
    reason.clear();
    const std::string base = std::string(path) + ".damaged";
    constexpr int kNames = 10000;
    for (int n = 0; n < kNames; ++n) {
        const std::string name = n == 0 ? base : base + "." + std::to_string(n);
#ifdef __EMSCRIPTEN__
        // No rename that refuses a taken name and no second links there; in
        // the browser the game is the only one writing its files, so a name
        // found free stays free until the rename.
        struct stat taken {};
        if (::lstat(name.c_str(), &taken) == 0) continue;
        if (errno != ENOENT || ::rename(path, name.c_str()) != 0)
            return failed(reason, std::string("cannot rename ") + path, errno);
        newName = name;
        return true;
#else
        if (::renameat2(AT_FDCWD, path, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            newName = name;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return failed(reason, std::string("cannot rename ") + path, errno);
        // A file system that cannot rename without replacing: a second link
        // refuses a taken name as well, and the first one then goes.
        if (::link(path, name.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return failed(reason, std::string("cannot rename ") + path, errno);
        }
        if (::unlink(path) != 0) {
            const int error = errno;
            ::unlink(name.c_str());
            return failed(reason, std::string("cannot rename ") + path, error);
        }
        newName = name;
        return true;
#endif
    }
    reason = "every name from " + base + " to " + base + "." + std::to_string(kNames - 1) + " is taken";
    return false;
}

bool listFiles(const char* directory, const char* suffix, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(directory);
    if (!dir) return false;
    const size_t suffixLength = std::strlen(suffix);
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (length < suffixLength || std::strcmp(entry->d_name + length - suffixLength, suffix) != 0) continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

bool removeFile(const char* path) { return ::unlink(path) == 0; }

bool makeDirectory(const char* path) {
    if (::mkdir(path, 0777) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace plat
