// Settings files kept in memory, by path. Reads can be made to fail as a file
// held by another program does, and writes with a given error code, as a full
// disk or a locked file would.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/SettingsFilePort.h"

using namespace telvo::config;

class FakeSettingsFile : public SettingsFilePort {
public:
    std::map<std::string, std::string> Files;
    std::error_code FailReplaceWith;   // set: every write throws this
    std::set<std::string> Unreadable;  // present in Files, but reads fail
    int Reads = 0;

    FileRead ReadWholeFile(const std::string& path) override {
        ++Reads;
        const auto found = Files.find(path);
        if (found == Files.end()) return FileRead::None();
        if (Unreadable.count(path)) return FileRead::CannotRead("Sharing violation.");
        return FileRead::Of(found->second);
    }
    std::vector<std::string> FileNames(const std::string& folder) override {
        std::vector<std::string> names;
        for (const auto& [path, contents] : Files)
            if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                path.find('\\', folder.size()) == std::string::npos)
                names.push_back(path.substr(folder.size()));
        return names;
    }
    void ReplaceWholeFile(const std::string& path, std::string_view contents) override {
        if (FailReplaceWith) throw std::system_error(FailReplaceWith, "Cannot save " + path);
        Files[path] = std::string(contents);
    }
    bool CreateWholeFile(const std::string& path, std::string_view contents) override {
        if (Files.count(path)) return false;
        ReplaceWholeFile(path, contents);
        return true;
    }
};
