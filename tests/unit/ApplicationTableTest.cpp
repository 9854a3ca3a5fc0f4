#include <gtest/gtest.h>

#include "config/ApplicationTable.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

TEST(ApplicationTable, StartsEmptyAndKeepsPathsAsTyped) {
    ApplicationTable table;
    for (int b = 0; b < ButtonCount; ++b) EXPECT_EQ(table.ProgramPath(static_cast<ButtonIndex>(b)), "");
    EXPECT_FALSE(table.LaunchWhileProfile());

    table.SetProgramPath(2, "\"C:\\Apps\\player.exe\" -x =1");
    table.SetProgramPath(NoButton, "ignored");
    EXPECT_EQ(table.ProgramPath(2), "\"C:\\Apps\\player.exe\" -x =1");
    EXPECT_EQ(table.ProgramPath(NoButton), "");
    EXPECT_EQ(table.ProgramPath(35), "");
}

TEST(ApplicationTable, LaunchRule) {
    struct Case {
        bool profileIsCurrent, flag;
        const char* path;
        const char* launched;
    };
    const Case cases[] = {
        {false, false, "a.exe", "a.exe"},  // no profile: the flag is not consulted
        {false, true, "a.exe", "a.exe"},
        {false, false, "", ""},
        {true, false, "a.exe", ""},        // a profile without a sequence, flag off
        {true, true, "a.exe", "a.exe"},
        {true, true, "", ""},
    };
    for (const Case& c : cases) {
        ApplicationTable table;
        table.SetLaunchWhileProfile(c.flag);
        table.SetProgramPath(27, c.path);
        EXPECT_EQ(ProgramToLaunch(table, c.profileIsCurrent, 27), c.launched)
            << c.profileIsCurrent << c.flag << c.path;
    }
}

}  // namespace
