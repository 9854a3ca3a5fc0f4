#include <gtest/gtest.h>

#include "engine/DesktopPort.h"

using namespace telvo::engine;

namespace {

TEST(DesktopPort, DirectoryPartUpToTheLastBackslashOrColon) {
    // The separator stays in the result, so D:app.exe gives D:, while a forward slash is none and
    // a/b/c.exe gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Tools\\app.exe", "C:\\Tools\\"}, {"app.exe", ""},   {"D:app.exe", "D:"},
        {"C:\\a:b\\c", "C:\\a:b\\"},           {"\\\\srv\\s\\x", "\\\\srv\\s\\"},
        {"C:\\Tools\\", "C:\\Tools\\"},        {"", ""},          {"a/b/c.exe", ""},
    };
    for (const auto& [path, directory] : cases) EXPECT_EQ(DirectoryPart(path), directory) << path;
}

}  // namespace
