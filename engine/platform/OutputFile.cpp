/*
 * Writes a whole string to a path and turns a failure into a message. Write follows symbolic links
 * itself, then stats the result to choose a route: a regular or absent file is replaced through a
 * temporary file and a rename, while a character device or FIFO is written in place, since a
 * rename would put a plain file where it stood. Messages name the path the caller gave, not the
 * link's target.
 */
#include "engine/platform/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string Reason(int err) {
    return std::strerror(err);
}

// Writes all of data to fd; the errno of the failure otherwise.
int WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // A call may take fewer bytes than offered: if 4 of 10 go out, the next pass offers 6 from
        // offset 4.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Without progress done would stay put and the loop would never end.
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

bool WriteStraight(const std::string& path, const std::string& target, const std::string& data,
                   std::string& error) {
    // Non-blocking open: a FIFO nobody reads fails at once instead of waiting for ever.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot write " + path + ": " +
                (errno == ENXIO ? std::string("nothing reads from it") : Reason(errno));
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Back to blocking, so a full pipe makes write wait instead of failing with EAGAIN, which
    // WriteAll would return as an error.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int err = WriteAll(fd, data);
    ::close(fd);
    if (err != 0) {
        error = "cannot write " + path + ": " + Reason(err);
        return false;
    }
    return true;
}

bool ReplaceRegular(const std::string& path, const std::string& target, const std::string& data,
                    std::string& error) {
    // Beside the target, because rename cannot cross filesystems; the process id keeps two
    // processes off the same name.
    const std::string tmp = target + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + Reason(errno);
        return false;
    }
    int err = WriteAll(fd, data);
    // A full disk may show only when the data reaches it.
    if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    // The target is untouched until this point, so an earlier failure leaves the old content
    // whole.
    if (err == 0 && std::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + path + ": " + Reason(err);
        return false;
    }
    return true;
}

}  // namespace

bool OutputFile::Write(const std::string& path, const std::string& data, std::string& error) {
    if (path.empty()) {
        error = "no file to write to";
        return false;
    }
    // Through every link, to the file that is meant, also when it does not exist yet.
    fs::path target = path;
    // The limit ends a cycle of links; stat then fails with ELOOP, which is reported below.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) break;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) break;
        // A relative link counts from its own folder: /a/link holding ../b/f gives /a/../b/f.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = "cannot write " + path + ": " + Reason(errno);
            return false;
        }
        return ReplaceRegular(path, target.string(), data, error);
    }
    if (S_ISREG(st.st_mode)) return ReplaceRegular(path, target.string(), data, error);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        return WriteStraight(path, target.string(), data, error);
    }
    error = "cannot write " + path + ": " +
            (S_ISDIR(st.st_mode) ? "it is a folder" : "not a regular file, a pipe or a terminal");
    return false;
}

}  // namespace engine
