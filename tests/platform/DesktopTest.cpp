// The Win32 desktop adapter: the foreground caption of a real window, and
// launches through the shell.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Waits.h"
#include "config/ProgramName.h"
#include "win32/Win32Desktop.h"
#include "base/Module.h"

using namespace telvo::engine;
using namespace telvo::win32;
using telvo::base::ExecutableFolder;

namespace {

// Puts real windows on the screen and starts a real program, then compares what the desktop
// adapter reports or causes with what Windows itself says. A TopWindow lives for one pass of the
// caption test and pumps messages until it is in front, since the caption read is that of the
// foreground window. The launch test copies a marker program into a folder of its own, launches it
// there and reads the working folder back from the file that appears beside it. The last test
// launches names that cannot start and looks for side effects on this process.
class TopWindow {
public:
    explicit TopWindow(const std::string& caption) {
        handle = CreateWindowExA(0, "STATIC", caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(handle);
        PumpUntil([&] { return GetForegroundWindow() == handle; });
    }
    ~TopWindow() { DestroyWindow(handle); }
    HWND handle;
};

TEST(Win32Desktop, ReadsTheForegroundCaptionThroughEightyBytes) {
    Win32Desktop desktop;
    const std::string shortCaption = "Music Player - track 3";
    // The 79 x's and a terminator make 80 bytes, so the text after them must be cut off; the 22
    // characters of the short caption come back whole.
    const std::string longCaption = std::string(79, 'x') + "beyond the buffer";
    for (const std::string& caption : {shortCaption, longCaption}) {
        TopWindow window(caption);
        ASSERT_EQ(GetForegroundWindow(), window.handle);
        char buffer[CaptionBufferSize];
        // With no zero byte in the buffer beforehand, the terminator that ends the string below
        // has to come from the adapter.
        std::memset(buffer, '#', sizeof buffer);
        desktop.ReadForegroundCaption(buffer);
        EXPECT_EQ(std::string(buffer), caption.substr(0, 79));
    }
}

// The program file of the window in front, read again when another
// window of another process comes to the front.
TEST(Win32Desktop, ReadsTheProgramFileOfTheWindowInFront) {
    Win32Desktop desktop;
    {
        TopWindow window("Any caption");
        ASSERT_EQ(GetForegroundWindow(), window.handle);
        EXPECT_EQ(std::string(desktop.ForegroundProgram()), "platform_tests.exe");
    }
    const std::string program = ExecutableFolder() + "target_app.exe";
    std::string commandLine = "target_app.exe Another caption";
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    HWND other = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
        other = FindWindowA("TelvoTargetApp", nullptr);
        return other && GetForegroundWindow() == other;
    })) << "the other program's window is not in front";
    EXPECT_EQ(std::string(desktop.ForegroundProgram()), "target_app.exe");
    EXPECT_EQ(ProgramFileNameOf(process.dwProcessId), "target_app.exe");
    if (other) PostMessageA(other, WM_CLOSE, 0, 0);
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(ProgramFileNameOf(0), "");
}

// The core's compare of program names against the one Windows compares file
// names with, on ANSI text of the tests' code page 1252: every pair of single
// characters, and whole names.
TEST(ProgramName, IgnoresCaseAsCompareStringOrdinalDoes) {
    if (GetACP() != 1252) GTEST_SKIP() << "the table is of code page 1252";
    const auto windowsSame = [](const std::string& a, const std::string& b) {
        WCHAR wa[64] = {}, wb[64] = {};
        const int la = MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), wa, 64);
        const int lb = MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(b.size()), wb, 64);
        return CompareStringOrdinal(wa, la, wb, lb, TRUE) == CSTR_EQUAL;
    };
    int differences = 0;
    for (int a = 1; a < 256; ++a) {
        for (int b = 1; b < 256; ++b) {
            const std::string ca(1, static_cast<char>(a)), cb(1, static_cast<char>(b));
            const bool same = telvo::config::SameIgnoringCase(ca, cb);
            if (same != windowsSame(ca, cb) && ++differences <= 10)
                ADD_FAILURE() << std::hex << "0x" << a << " and 0x" << b << ": ours " << same;
        }
    }
    EXPECT_EQ(differences, 0);
    const struct {
        const char* a;
        const char* b;
    } names[] = {
        {"vlc.exe", "VLC.EXE"},
        {"\xE9" "diteur.exe", "\xC9" "DITEUR.EXE"},  // é and É
        {"na\xEFve.exe", "NA\xCFVE.exe"},
        {"stra\xDF" "e.exe", "STRASSE.EXE"},        // ß has no upper case of its own
        {"vlc.exe", "vlc.ex"},
        {"\xB5.exe", "\xB5.EXE"},                  // µ: its upper case is outside the code page
        {"\xFF.exe", "\x9F.exe"},                  // ÿ and Ÿ
    };
    for (const auto& n : names)
        EXPECT_EQ(telvo::config::SameIgnoringCase(n.a, n.b), windowsSame(n.a, n.b)) << n.a << " / " << n.b;
}

// The letter case the program takes from this system at start is the core's
// own in code page 1252.
TEST(ProgramName, TheSystemsLetterCaseIsTheCoresInCodePage1252) {
    if (GetACP() != 1252) GTEST_SKIP() << "the table is of code page 1252";
    const telvo::config::AnsiLetterCase system = AnsiLetterCaseOfThisSystem();
    const telvo::config::AnsiLetterCase core = telvo::config::Windows1252LetterCase();
    for (std::size_t b = 0; b < 256; ++b) EXPECT_EQ(int(system.Upper[b]), int(core.Upper[b])) << "byte " << b;
    EXPECT_TRUE(system.LeadBytes.none());
}

// Run only in a process whose ANSI code page is 932: with the system's
// letter case in force, a double-byte character compares as a whole, never
// folded byte by byte, as CompareStringOrdinal compares it.
TEST(ProgramNameJapaneseCodePage, DoubleByteCharactersCompareWhole) {
    ASSERT_EQ(GetACP(), 932u) << "the Japanese code page is not in effect";
    const auto windowsSame = [](const std::string& a, const std::string& b) {
        WCHAR wa[64] = {}, wb[64] = {};
        const int la = MultiByteToWideChar(CP_ACP, 0, a.data(), static_cast<int>(a.size()), wa, 64);
        const int lb = MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(b.size()), wb, 64);
        return CompareStringOrdinal(wa, la, wb, lb, TRUE) == CSTR_EQUAL;
    };
    telvo::config::UseAnsiLetterCase(AnsiLetterCaseOfThisSystem());
    const struct {
        const char* a;
        const char* b;
    } names[] = {
        {"vlc.exe", "VLC.EXE"},
        {"\x83\x41.exe", "\x83\x61.exe"},  // the trail byte an ASCII letter: two characters
        {"\xE0\x40.exe", "\xC0\x40.exe"},  // a lead byte against a half-width katakana
        {"\x93\xFA.exe", "\x93\xFA.EXE"},  // the same character
        {"\xB1.exe", "\xB1.exe"},
    };
    for (const auto& n : names)
        EXPECT_EQ(telvo::config::SameIgnoringCase(n.a, n.b), windowsSame(n.a, n.b)) << n.a << " / " << n.b;
    telvo::config::UseAnsiLetterCase(telvo::config::Windows1252LetterCase());
}

std::string WaitForFile(const std::string& path, DWORD milliseconds) {
    // A timeout gives an empty string, which the caller reports as a program that did not run.
    if (!PumpUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, milliseconds)) return "";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Win32Desktop, LaunchesWithTheDirectoryPartAsWorkingFolder) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "launch test " + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string program = folder + "launch_marker.exe";
    ASSERT_TRUE(CopyFileA((ExecutableFolder() + "launch_marker.exe").c_str(), program.c_str(), FALSE));
    // A file left by an earlier run with the same process id would end the wait before the program
    // had started.
    DeleteFileA((folder + "launch_marker.out").c_str());

    Win32Desktop desktop;
    SetCurrentDirectoryA(temp);  // the launch must not depend on ours
    desktop.Launch(program, std::string(DirectoryPart(program)));
    const std::string seen = WaitForFile(folder + "launch_marker.out", 20000);
    ASSERT_FALSE(seen.empty()) << "the marker program did not run";
    // The file's first line names the folder without its final backslash, so one is added for the
    // comparison.
    const std::string workingFolder = seen.substr(0, seen.find("\r\n"));
    EXPECT_EQ(workingFolder + "\\", folder);
}

BOOL CALLBACK CountVisibleWindowOfThisProcess(HWND window, LPARAM data) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) ++*reinterpret_cast<int*>(data);
    return TRUE;
}

int VisibleWindowsOfThisProcess() {
    int count = 0;
    EnumWindows(CountVisibleWindowOfThisProcess, reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST(Win32Desktop, LaunchOfAMissingFileIsNotReported) {
    // The program does not notice a failed launch: the call returns, throws
    // nothing, and leaves no window of ours waiting for the user and the
    // current folder as it was.
    char before[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, before);
    Win32Desktop desktop;
    const struct {
        const char* file;
        const char* directory;
    } cases[] = {
        {"C:\\no such folder\\no such program.exe", "C:\\no such folder\\"},
        {"no such program.exe", ""},
    };
    for (const auto& c : cases) {
        EXPECT_NO_THROW(desktop.Launch(c.file, c.directory)) << c.file;
        // An error box of a failed launch would count here as a visible top-level window.
        EXPECT_EQ(VisibleWindowsOfThisProcess(), 0) << c.file;
    }
    char after[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, before);
}

}  // namespace
