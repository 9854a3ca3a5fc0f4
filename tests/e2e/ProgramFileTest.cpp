// remote.exe as a Windows program: its manifest and its version resource as
// Windows reads them, and where it looks for the receiver library: a double
// planted in the current directory must not load, one on PATH must.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RemoteDriver.h"

namespace {

std::string ProgramPath() { return TestFolder() + "..\\remote.exe"; }

// The activation context that Windows makes from the program's manifest.
class ManifestContext {
public:
    explicit ManifestContext(const std::string& program) {
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = program.c_str();
        request.lpResourceName = MAKEINTRESOURCEA(1);  // CREATEPROCESS_MANIFEST_RESOURCE_ID
        context_ = CreateActCtxA(&request);
        error_ = GetLastError();
    }
    ~ManifestContext() {
        if (Valid()) ReleaseActCtx(context_);
    }
    ManifestContext(const ManifestContext&) = delete;
    ManifestContext& operator=(const ManifestContext&) = delete;

    bool Valid() const { return context_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return context_; }
    DWORD Error() const { return error_; }

    std::vector<unsigned char> Query(ULONG infoClass) const {
        SIZE_T size = 0;
        QueryActCtxW(0, context_, nullptr, infoClass, nullptr, 0, &size);
        std::vector<unsigned char> data(size);
        if (size == 0 || !QueryActCtxW(0, context_, nullptr, infoClass, data.data(), size, &size)) return {};
        return data;
    }

private:
    HANDLE context_ = INVALID_HANDLE_VALUE;
    DWORD error_ = 0;
};

bool Holds(const std::vector<unsigned char>& data, const GUID& id) {
    for (size_t at = 0; at + sizeof id <= data.size(); ++at) {
        if (std::memcmp(data.data() + at, &id, sizeof id) == 0) return true;
    }
    return false;
}

TEST(ProgramFile, ManifestAsksForTheUsersRightsListsTheWindowsVersionsAndKeepsTheClassicControls) {
    ManifestContext manifest(ProgramPath());
    ASSERT_TRUE(manifest.Valid()) << "the manifest was refused, error " << manifest.Error();

    // asInvoker: never elevated, and no file virtualisation.
    const std::vector<unsigned char> runLevel = manifest.Query(RunlevelInformationInActivationContext);
    ASSERT_GE(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    std::memcpy(&level, runLevel.data(), sizeof level);
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);

    // The element layout differs between SDKs: look for the ids themselves.
    const std::vector<unsigned char> compatibility = manifest.Query(CompatibilityInformationInActivationContext);
    const struct {
        const char* name;
        GUID id;
    } versions[] = {
        {"Vista", {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}}},
        {"7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"10 and 11", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    for (const auto& version : versions) EXPECT_TRUE(Holds(compatibility, version.id)) << "Windows " << version.name;

    // The program's own assembly and nothing else: a dependency on Common
    // Controls 6 would restyle every control of the windows.
    const std::vector<unsigned char> detail = manifest.Query(ActivationContextDetailedInformation);
    ASSERT_GE(detail.size(), sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION));
    ACTIVATION_CONTEXT_DETAILED_INFORMATION assemblies{};
    std::memcpy(&assemblies, detail.data(), sizeof assemblies);
    EXPECT_EQ(assemblies.ulAssemblyCount, 1u);
}

// A setting of the manifest's windowsSettings, read as Windows reads it
// (QueryActCtxSettingsW, found at run time as older headers lack it); empty
// when the manifest has none.
std::wstring Setting(const ManifestContext& manifest, const wchar_t* nameSpace, const wchar_t* name) {
    using QuerySettings = BOOL(WINAPI*)(DWORD, HANDLE, const wchar_t*, const wchar_t*, wchar_t*, SIZE_T, SIZE_T*);
    const auto query = reinterpret_cast<QuerySettings>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
    if (!query) {
        ADD_FAILURE() << "no QueryActCtxSettingsW";
        return {};
    }
    wchar_t value[128] = {};
    SIZE_T length = 0;
    if (!query(0, manifest.Handle(), nameSpace, name, value, 128, &length)) return {};
    return value;
}

TEST(ProgramFile, ManifestDeclaresPerMonitorAwarenessWithTheFallbacksOfOlderWindows) {
    ManifestContext manifest(ProgramPath());
    ASSERT_TRUE(manifest.Valid()) << "the manifest was refused, error " << manifest.Error();
    // Windows 10 1703 and later take the first name they know; 1607 knows
    // only PerMonitor. Older Windows read dpiAware: true/pm is per-monitor on
    // 8.1 and system-aware before.
    EXPECT_EQ(Setting(manifest, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(Setting(manifest, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true/pm");
}

std::string VersionString(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return {};
    return std::string(value, length > 0 ? length - 1 : 0);
}

TEST(ProgramFile, VersionResourceCarriesTheProjectVersion) {
    const std::string program = ProgramPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(program.c_str(), 0, size, info.data()));

    // REMOTE_PROJECT_VERSION is CMake's project version, e.g. "1.32".
    const std::string version = REMOTE_PROJECT_VERSION;
    EXPECT_EQ(VersionString(info, "ProductName"), "Telvo Remote");
    EXPECT_EQ(VersionString(info, "FileDescription"), "Telvo Remote");
    EXPECT_EQ(VersionString(info, "ProductVersion"), version);
    EXPECT_EQ(VersionString(info, "FileVersion"), version);
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "remote.exe");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwProductVersionMS));
    EXPECT_EQ(numbers, version.substr(0, version.find('.', version.find('.') + 1)));
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// A scripted copy of the receiver double in a folder of its own: it logs every
// call into that folder, so its log tells whether it was loaded.
std::string PlaceDouble(const std::string& name) {
    const std::string folder = TestFolder() + "e2e\\" + name + "\\";
    CreateDirectoryA((TestFolder() + "e2e\\").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((folder + "avertv32.log").c_str());
    EXPECT_TRUE(CopyFileA((TestFolder() + "..\\avertv32\\full\\avertv32.dll").c_str(),
                          (folder + "avertv32.dll").c_str(), FALSE));
    HANDLE script = CreateFileA((folder + "avertv32.script").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(script);
    return folder;
}

// PATH for the programs this test starts, put back afterwards.
class PathPrefix {
public:
    explicit PathPrefix(const std::string& folder) {
        char old[32768] = {};
        const DWORD length = GetEnvironmentVariableA("PATH", old, sizeof old);
        old_.assign(old, length);
        SetEnvironmentVariableA("PATH", (folder + ";" + old_).c_str());
    }
    ~PathPrefix() { SetEnvironmentVariableA("PATH", old_.c_str()); }
    PathPrefix(const PathPrefix&) = delete;
    PathPrefix& operator=(const PathPrefix&) = delete;

private:
    std::string old_;
};

TEST(ReceiverSearch, ADoubleInTheCurrentDirectoryIsNotLoadedOneOnPathIs) {
    struct Case {
        const char* name;
        bool onPath;  // a second double in a folder on PATH
        const char* caption;
    };
    const Case cases[] = {
        {"current-directory-only", false, "Telvo Remote: connect failed!"},
        {"current-directory-and-path", true, "Telvo Remote"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remote.exe's own folder has no avertv32.dll.
        RemoteInstance remote(std::string("search-") + c.name, Receiver::None);
        const std::string planted = PlaceDouble(std::string("search-") + c.name + "-current");
        const std::string onPath = PlaceDouble(std::string("search-") + c.name + "-path");
        {
            PathPrefix path(c.onPath ? onPath : TestFolder() + "e2e\\no-such-folder");
            remote.Start(planted);
        }
        char caption[256] = {};
        GetWindowTextA(remote.MainWindow(), caption, sizeof caption);
        EXPECT_STREQ(caption, c.caption);
        EXPECT_EQ(ReadWholeFile(planted + "avertv32.log"), "") << "the planted double was called";
        // The one on PATH is bound (its ready flag reset first), and polled after.
        const std::string pathLog = ReadWholeFile(onPath + "avertv32.log");
        if (c.onPath) {
            EXPECT_EQ(pathLog.rfind("AVER_SetRemoteFlag 0\r\n", 0), 0u) << pathLog;
        } else {
            EXPECT_EQ(pathLog, "");
        }

        // The way out of the Close button: the tray icon leaves with the program.
        PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(remote.WaitForExit(10000));
    }
}

}  // namespace
