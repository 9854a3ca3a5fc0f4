// Settings files kept in memory, by path. A replace can be made to fail with
// a given error code, as a full disk or a locked file would.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "config/SettingsFilePort.h"

class FakeSettingsFile : public SettingsFilePort {
public:
    std::map<std::string, std::string> Files;
    std::error_code FailReplaceWith;  // set: every replace throws this
    std::set<std::string> Unreadable;  // present in Files, but reads fail
    int Reads = 0;

    std::optional<std::string> ReadWholeFile(const std::string& path) override {
        ++Reads;
        if (Unreadable.count(path)) return std::nullopt;
        const auto found = Files.find(path);
        if (found == Files.end()) return std::nullopt;
        return found->second;
    }
    bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
    void ReplaceWholeFile(const std::string& path, std::string_view contents) override {
        if (FailReplaceWith) throw std::system_error(FailReplaceWith, "Cannot save " + path);
        Files[path] = std::string(contents);
    }
};
