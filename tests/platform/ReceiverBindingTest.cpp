// The Win32 receiver adapter against the receiver test double's variants.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Module.h"
#include "remote/ReceiverPoll.h"
#include "win32/Win32ReceiverLibrary.h"

using namespace telvo::remote;
using telvo::base::ExecutableFolder;
using namespace telvo::win32;

namespace {

// Copies one variant of the double into a folder of its own, as a test would
// place it beside remote.exe.
// A loaded DLL cannot be replaced, so every copy gets a new folder.
std::string InstallVariant(const std::string& variant) {
    static int copies = 0;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id and the counter together keep folder names apart, even when one test installs
    // the same variant twice.
    std::string folder = std::string(temp) + "avertv32-" + variant + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(++copies) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    // The folder may already exist when Windows reuses a process id, so an old log or script is
    // removed before it can mix with this test's calls and readings.
    DeleteFileA((folder + "avertv32.log").c_str());
    DeleteFileA((folder + "avertv32.script").c_str());
    const std::string source = ExecutableFolder() + "..\\avertv32\\" + variant + "\\avertv32.dll";
    // A failed copy is reported but does not end the test, so the folder is returned either way.
    EXPECT_TRUE(CopyFileA(source.c_str(), (folder + "avertv32.dll").c_str(), FALSE)) << source;
    return folder;
}

// A file that does not exist reads as an empty string, so an empty log also stands for no log at
// all. Binary mode keeps the \r\n that the expected texts spell out.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lines go after those already there, and the temporary stream closes at the end of the statement,
// so they are on disk before the next tick.
void AppendScript(const std::string& folder, const std::string& lines) {
    std::ofstream(folder + "avertv32.script", std::ios::binary | std::ios::app) << lines;
}

// Loads the library from a given folder instead of by the ordinary search, so
// that one test process can bind several variants.
class FolderReceiverLibrary : public Win32ReceiverLibrary {
public:
    explicit FolderReceiverLibrary(std::string folder) : folder_(std::move(folder)) {}
    bool LoadReceiverLibrary(const char* name) override {
        // The bare name is kept before the folder is put in front, so a test can check what the
        // poll asked for.
        LoadedName = name;
        return Win32ReceiverLibrary::LoadReceiverLibrary((folder_ + name).c_str());
    }
    std::string LoadedName;

private:
    std::string folder_;
};

// Member order matters: folder is filled before library takes it, and accepted exists before poll
// can call back. The callback holds this, so a Binding must stay where it was built.
struct Binding {
    std::string folder;
    FolderReceiverLibrary library;
    std::vector<std::uint8_t> accepted;
    ReceiverPoll poll;
    const char* caption;

    explicit Binding(const std::string& variant, bool scripted = true)
        : folder(InstallVariant(variant)),
          library(folder),
          poll(library, [this](std::uint8_t code, ReceiverInterface) { accepted.push_back(code); }) {
        if (scripted) AppendScript(folder, "# readings queued by the test\n");
        caption = poll.BindReceiver();
    }
    std::string Log() const { return ReadFile(folder + "avertv32.log"); }
};

TEST(ReceiverBinding, VariantsChooseTheInterface) {
    struct Case {
        const char* variant;
        ReceiverInterface mode;
        const char* caption;
        const char* log;  // calls made by the binding
    };
    // The noget row ends with the same caption as a missing library, although its DLL is there to
    // load.
    const Case cases[] = {
        {"full", ReceiverInterface::ReadyFlag, "Telvo Remote", "AVER_SetRemoteFlag 0\r\n"},
        {"plain", ReceiverInterface::Plain, "AVerMedia remote control", ""},
        {"noflag", ReceiverInterface::Plain, "AVerMedia remote control", ""},
        {"noget", ReceiverInterface::None, "Telvo Remote: connect failed!", ""},
    };
    for (const Case& c : cases) {
        Binding binding(c.variant);
        EXPECT_EQ(binding.library.LoadedName, "avertv32.dll");
        EXPECT_EQ(binding.poll.ReceiverMode, c.mode) << c.variant;
        EXPECT_STREQ(binding.caption, c.caption) << c.variant;
        EXPECT_EQ(binding.Log(), c.log) << c.variant;
    }
}

TEST(ReceiverBinding, MissingLibraryFailsToConnect) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    FolderReceiverLibrary library(std::string(temp) + "no-such-folder\\");
    ReceiverPoll poll(library, nullptr);
    EXPECT_STREQ(poll.BindReceiver(), "Telvo Remote: connect failed!");
    EXPECT_FALSE(poll.TimerEnabled());
    // A tick after a failed bind must be harmless, even with no callback to receive a code.
    poll.Button1Click(false);
    EXPECT_EQ(poll.LastCode, 0);
}

TEST(ReceiverBinding, ReadyFlagTicksThroughTheRealLibrary) {
    Binding binding("full");
    // Ten ready readings of 0xE3 (227 in the log), then one that is not ready, make eleven ticks.
    AppendScript(binding.folder, "1 0xE3 *10\n0 0\n");
    for (int tick = 0; tick < 11; ++tick) binding.poll.Button1Click(false);
    // Ten readings give only seven accepted codes, each with bit 0x40 cleared: 0xE3 becomes 0xA3.
    EXPECT_EQ(binding.accepted, std::vector<std::uint8_t>(7, 0xA3));
    EXPECT_EQ(binding.poll.LastCode, 0);  // the idle tick at the end

    std::string expected = "AVER_SetRemoteFlag 0\r\n";
    for (int tick = 0; tick < 10; ++tick)
        expected += "AVER_IsRemoteDataReady 1\r\nAVER_SetRemoteFlag 1\r\nAVER_GetRemoteData 227\r\nAVER_SetRemoteFlag 1\r\n";
    // When the flag says not ready, the tick stops there and fetches no data.
    expected += "AVER_IsRemoteDataReady 0\r\n";
    EXPECT_EQ(binding.Log(), expected);
}

TEST(ReceiverBinding, PlainTicksThroughTheRealLibrary) {
    Binding binding("plain");
    AppendScript(binding.folder, "0 0\n0 0x58\n0 0x58\n0 0x78\n");
    // Four readings serve five ticks: the last one, 0x78, is given again.
    for (int tick = 0; tick < 5; ++tick) binding.poll.Button1Click(false);
    // Zero is not accepted, and a code repeated on the next tick counts once. Here bit 0x40 stays
    // set, unlike in the ready-flag mode.
    EXPECT_EQ(binding.accepted, (std::vector<std::uint8_t>{0x58, 0x78}));
    EXPECT_EQ(binding.Log(),
              "AVER_GetRemoteData 0\r\nAVER_GetRemoteData 88\r\nAVER_GetRemoteData 88\r\n"
              "AVER_GetRemoteData 120\r\nAVER_GetRemoteData 120\r\n");
}

}  // namespace
