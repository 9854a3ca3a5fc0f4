// The settings file port with POSIX calls, for native tests, benchmarks and
// fuzzers: the same steps as the Win32 adapter (temporary file in the same
// folder, flushed to the disk, renamed over the target in one step).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/SettingsFilePort.h"

using namespace telvo::config;

class PosixSettingsFile : public SettingsFilePort {
public:
    FileRead ReadWholeFile(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) return FileRead::None();
            return FileRead::CannotRead(std::strerror(errno));
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            ::close(fd);
            return FileRead::CannotRead("It is a folder, not a file.");
        }
        if (static_cast<std::size_t>(info.st_size) > MaxSettingsFileSize) {
            ::close(fd);
            return FileRead::CannotRead(TooLargeProblem);
        }
        // Read in one piece at the size the file has, growing if it grows,
        // with room for the read that finds the end: the string is not
        // copied into one of twice the file's size then.
        std::string contents;
        contents.reserve(static_cast<std::size_t>(info.st_size) + 65536);
        contents.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        for (;;) {
            if (done == contents.size()) {
                if (done > MaxSettingsFileSize) {
                    ::close(fd);
                    return FileRead::CannotRead(TooLargeProblem);
                }
                contents.resize(done + 65536);
            }
            const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                const int error = errno;
                ::close(fd);
                return FileRead::CannotRead(std::strerror(error));
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        ::close(fd);
        contents.resize(done);
        return FileRead::Of(std::move(contents));
    }

    std::vector<std::string> FileNames(const std::string& folder) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return names;
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
        return names;
    }

    void ReplaceWholeFile(const std::string& path, std::string_view contents) override {
        // Root ignores permission bits; a file without any write bit still
        // refuses the save, as a read-only file does on Windows.
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && !Writable(target)) Fail(path, EACCES);
        WriteWholeFile(path, contents, true);
    }

    bool CreateWholeFile(const std::string& path, std::string_view contents) override {
        struct stat target {};
        if (::lstat(path.c_str(), &target) == 0) return false;
        return WriteWholeFile(path, contents, false);
    }

private:
    static bool Writable(const struct stat& info) { return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

    [[noreturn]] static void Fail(const std::string& target, int error) {
        throw std::system_error(error, std::generic_category(), "Cannot save " + target);
    }
    [[noreturn]] static void FailTemporary(const std::string& target, const std::string& temporary, int error,
                                           bool remove) {
        if (remove) ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(),
                                "Cannot save " + target + ": cannot write the temporary file " + temporary);
    }

    // path + ".tmp", unless a leftover of that name is in the way (no write
    // bit, a folder); then path + ".<n>.tmp", the first that can be made new.
    static int OpenTemporary(const std::string& path, std::string& temporary) {
        temporary = path + ".tmp";
        struct stat leftover {};
        const bool present = ::lstat(temporary.c_str(), &leftover) == 0;
        if (!present || (S_ISREG(leftover.st_mode) && Writable(leftover))) {
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) return fd;
            if (!present) FailTemporary(path, temporary, errno, false);
        }
        constexpr int MaxNumber = 100;
        for (int number = 1; number <= MaxNumber; ++number) {
            temporary = path + "." + std::to_string(number) + ".tmp";
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) return fd;
            if (errno != EEXIST || number == MaxNumber) FailTemporary(path, temporary, errno, false);
        }
        FailTemporary(path, temporary, EEXIST, false);
    }

    static bool WriteWholeFile(const std::string& path, std::string_view contents, bool replace) {
        std::string temporary;
        const int fd = OpenTemporary(path, temporary);
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                const int error = wrote < 0 ? errno : EIO;
                ::close(fd);
                FailTemporary(path, temporary, error, true);
            }
            done += static_cast<std::size_t>(wrote);
        }
        if (::fsync(fd) != 0) {
            const int error = errno;
            ::close(fd);
            FailTemporary(path, temporary, error, true);
        }
        if (::close(fd) != 0) FailTemporary(path, temporary, errno, true);
        if (replace) {
            if (::rename(temporary.c_str(), path.c_str()) != 0) {
                const int error = errno;
                ::unlink(temporary.c_str());
                Fail(path, error);
            }
        } else {
            // link() never replaces what is there.
            const int linked = ::link(temporary.c_str(), path.c_str());
            const int error = errno;
            ::unlink(temporary.c_str());
            if (linked != 0 && error == EEXIST) return false;
            if (linked != 0) Fail(path, error);
        }
        SyncFolderOf(path);
        return true;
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
