// Start-up to the tray icon, run by hand under wine64 on a desktop with a
// notification area: remote.exe against minimal_tray.exe, started in turn,
// each timed from CreateProcess until its message loop waits for input (the
// icon is added before the loop starts). Prints the medians and their ratio.
// Given another build of remote.exe (a Windows path, e.g. one of main), it is
// started in the same turns, so that a change is measured against it in one run.
//
//   remote_timing startup [runs] [other remote.exe]     default 20 runs of each
//
// The idle poll's CPU time is measured by bench/win32/idle-cpu.sh (under Wine
// GetProcessTimes reports nothing for another process).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string ExecutableFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

void WriteFile(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void Copy(const std::string& from, const std::string& to) {
    if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) throw std::runtime_error("cannot copy " + from);
}

// A folder with remote.exe, its settings, the receiver double (scripted,
// nothing queued) and the minimal tray program.
std::string ProgramFolder(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "remote-timing-" + name + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string build = ExecutableFolder() + "..\\..\\";
    Copy(build + "remote.exe", folder + "remote.exe");
    Copy(ExecutableFolder() + "minimal_tray.exe", folder + "minimal_tray.exe");
    Copy(build + "avertv32\\full\\avertv32.dll", folder + "avertv32.dll");
    DeleteFileA((folder + "avertv32.log").c_str());
    WriteFile(folder + "avertv32.script", "# nothing queued\r\n");
    WriteFile(folder + "remote.ini",
              "[Common]\r\nPrograms=2\r\nDisableRepeat=0\r\nRepeatCount=5\r\n\r\n"
              "[Prog0]\r\nProgname=Notepad\r\n3=Hello_ENTER_\r\n\r\n[Prog1]\r\nProgname=Player\r\n29=_PGUP_\r\n\r\n");
    return folder;
}

PROCESS_INFORMATION Start(const std::string& program, const std::string& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    std::string line = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        throw std::runtime_error("cannot start " + program);
    }
    return process;
}

void End(PROCESS_INFORMATION& process) {
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds from CreateProcess until the program waits for input.
double StartUpTime(const std::string& program, const std::string& folder) {
    const auto start = Clock::now();
    PROCESS_INFORMATION process = Start(program, folder);
    const DWORD idle = WaitForInputIdle(process.hProcess, 30000);
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    End(process);
    if (idle != 0) throw std::runtime_error(program + " did not become idle");
    // Let the shell drop the icon of the ended process before the next start.
    Sleep(300);
    return elapsed;
}

void PrintMedian(const char* name, const std::vector<double>& times) {
    std::printf("  %-18s %8.1f ms  (min %.1f, max %.1f)\n", name, Median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
}

int StartUp(int runs, const std::string& other) {
    const std::string folder = ProgramFolder("startup");
    std::vector<std::string> programs{"remote.exe", "minimal_tray.exe"};
    if (!other.empty()) {
        Copy(other, folder + "remote-other.exe");
        programs.push_back("remote-other.exe");
    }
    std::vector<std::vector<double>> times(programs.size());
    for (const std::string& program : programs) StartUpTime(folder + program, folder);  // warm the file cache
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < programs.size(); ++i) times[i].push_back(StartUpTime(folder + programs[i], folder));
    }
    std::printf("start-up to the tray icon, median of %d runs each, started in turn:\n", runs);
    for (size_t i = 0; i < programs.size(); ++i) PrintMedian(programs[i].c_str(), times[i]);
    std::printf("  x_of_minimal_tray  %8.2f\n", Median(times[0]) / Median(times[1]));
    if (!other.empty()) std::printf("  other_x_of_minimal %8.2f\n", Median(times[2]) / Median(times[1]));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "startup";
        if (mode == "startup") return StartUp(argc > 2 ? std::max(1, std::atoi(argv[2])) : 20, argc > 3 ? argv[3] : "");
        std::fprintf(stderr, "usage: remote_timing startup [runs] [other remote.exe]\n");
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "remote_timing: %s\n", error.what());
        return 1;
    }
}
