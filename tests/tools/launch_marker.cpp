// A program for launch tests: writes its working folder and its command line
// to "launch_marker.out" beside itself, then ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string out(path, length);
    out.erase(out.find_last_of('\\') + 1);
    out += "launch_marker.out";

    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    std::string text = std::string(folder) + "\r\n" + GetCommandLineA() + "\r\n";

    // Written under another name first, so a reader never sees half of it.
    const std::string partial = out + ".part";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExA(partial.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}
