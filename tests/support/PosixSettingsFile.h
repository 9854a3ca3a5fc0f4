// The settings file port with POSIX calls, for native tests, benchmarks and
// fuzzers: the same steps as the Win32 adapter (temporary file in the same
// folder, flushed to the disk, renamed over the target in one step).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "config/SettingsFilePort.h"

class PosixSettingsFile : public SettingsFilePort {
public:
    std::optional<std::string> ReadWholeFile(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        // Read in one piece at the size the file has, growing if it grows.
        struct stat info {};
        std::string contents(::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0, '\0');
        std::size_t done = 0;
        for (;;) {
            if (done == contents.size()) contents.resize(done + 65536);
            const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        contents.resize(done);
        return contents;
    }

    bool FileExists(const std::string& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }

    void ReplaceWholeFile(const std::string& path, std::string_view contents) override {
        // Root ignores permission bits; a file without any write bit still
        // refuses the save, as a read-only file does on Windows.
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            Fail(path, EACCES);

        const std::string temporary = path + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) Fail(path, errno);
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                const int error = wrote < 0 ? errno : EIO;
                ::close(fd);
                FailRemoving(temporary, path, error);
            }
            done += static_cast<std::size_t>(wrote);
        }
        if (::fsync(fd) != 0) {
            const int error = errno;
            ::close(fd);
            FailRemoving(temporary, path, error);
        }
        if (::close(fd) != 0) FailRemoving(temporary, path, errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0) FailRemoving(temporary, path, errno);
        SyncFolderOf(path);
    }

private:
    [[noreturn]] static void Fail(const std::string& target, int error) {
        throw std::system_error(error, std::generic_category(), "Cannot save " + target);
    }
    [[noreturn]] static void FailRemoving(const std::string& temporary, const std::string& target, int error) {
        ::unlink(temporary.c_str());
        Fail(target, error);
    }

    // The rename reaches the disk with the folder's own flush.
    static void SyncFolderOf(const std::string& path) {
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }
};
