// A desktop whose foreground caption and program the test sets, the caption
// read through the caption buffer as GetWindowTextA would (cut after 79
// characters); reads are counted and launches recorded.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/DesktopPort.h"

using namespace telvo::remote;
using namespace telvo::engine;

class FakeDesktop : public DesktopPort {
public:
    std::string Caption;
    int CaptionReads = 0;
    std::string Program;  // the file name of the program in front
    int ProgramReads = 0;
    std::vector<std::pair<std::string, std::string>> Launches;  // file, directory

    void ReadForegroundCaption(char (&buffer)[CaptionBufferSize]) override {
        ++CaptionReads;
        const std::size_t length = Caption.copy(buffer, CaptionBufferSize - 1);
        buffer[length] = '\0';
    }
    std::string_view ForegroundProgram() override {
        ++ProgramReads;
        return Program;
    }
    void Launch(const std::string& file, const std::string& directory) override {
        Launches.emplace_back(file, directory);
    }
};
