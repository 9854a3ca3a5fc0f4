// The settings store's load and save for 100, 1,000 and 10,000 profiles
// whose 35 keys all hold sequences (1,000 profiles make a file of about
// 1 MB), through the file system as the program does it: the load at start,
// the save at the close of a run that loaded the file it replaces.
//
// Each benchmark times its subject and, in the same iterations, a baseline:
//   load  against reading remote.ini once and splitting it into lines
//         (ratio_to_reading: how much the reader, the profile list and the
//         check whether the file is taken in whole add),
//   save  against writing the finished text through the same safe replace
//         (ratio_to_writing: how much building the text and reading the file
//         back to check it add), and against building the text and writing
//         it without that check (ratio_to_unchecked_save: what the check
//         adds).
// per_profile staying flat across 100..10,000 shows linear growth.
//
// BM_LoadLargeFile: the store's load of a 64 MiB file (the largest a settings
// file may be) in each shape that costs the reader most, with peak_to_file,
// the most heap the load held at once over the file's size (the goal: at most
// 4), and the time against reading the file (ratio_to_reading).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "AllocationCounter.h"
#include "config/Settings.h"
#include "support/FakeProfileView.h"
#include "support/PosixSettingsFile.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point begin) { return std::chrono::duration<double>(Clock::now() - begin).count(); }

// A folder of this run's own, removed when the program ends.
struct BenchFolderOwner {
    std::string Folder;
    BenchFolderOwner() {
        char name[] = "/tmp/remote-bench-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        Folder = std::string(name) + "/";
    }
    ~BenchFolderOwner() {
        ::unlink(SettingsPath(Folder).c_str());
        ::unlink((Folder + SettingsBackupFileName).c_str());  // none, unless a save went wrong
        ::rmdir(Folder.c_str());
    }
};

const std::string& BenchFolder() {
    static const BenchFolderOwner owner;
    return owner.Folder;
}

// A profile list with every key holding a sequence of typical make.
struct FullSettings {
    NullProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    RepeatSettings repeat{5, false};

    explicit FullSettings(int count) {
        for (int p = 0; p < count; ++p) {
            profiles.AddProfile("Application window " + std::to_string(p));
            for (int b = 0; b < ButtonCount; ++b)
                profiles.SetProfileKey(static_cast<ButtonIndex>(b), "_CTRLDN_" + std::to_string(b % 10) + "_CTRLUP__ENTER_");
        }
        for (int b = 0; b < ButtonCount; ++b)
            table.SetProgramPath(static_cast<ButtonIndex>(b), "C:\\Program Files\\Player\\player.exe");
    }
};

std::size_t CountLines(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++lines;
    return lines;
}

void ReportPerProfile(benchmark::State& state, const char* ratioName, double subject, double baseline) {
    state.counters[ratioName] = subject / baseline;
    state.counters["per_profile"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Writes the file as a run of the program would: it loaded what was there
// and saves the full settings.
void WriteFullSettings(PosixSettingsFile& files, const std::string& folder, int count) {
    NullProfileView view;
    ProfileList loaded{view};
    ApplicationTable loadedTable;
    SettingsStore store(files, folder);
    store.Load(loaded, loadedTable);
    const FullSettings settings(count);
    store.SaveSettings(settings.profiles, settings.table, settings.repeat);
}

void BM_LoadSettings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PosixSettingsFile files;
    const std::string folder = BenchFolder();
    WriteFullSettings(files, folder, count);
    NullProfileView view;
    double subject = 0, baseline = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        ProfileList profiles{view};
        ApplicationTable table;
        SettingsStore store(files, folder);
        benchmark::DoNotOptimize(store.Load(profiles, table));
        const double took = Seconds(begin);
        state.SetIterationTime(took);
        subject += took;

        const auto baselineBegin = Clock::now();
        benchmark::DoNotOptimize(CountLines(files.ReadWholeFile(SettingsPath(folder)).Bytes));
        baseline += Seconds(baselineBegin);
    }
    state.counters["file_kB"] = static_cast<double>(files.ReadWholeFile(SettingsPath(folder)).Bytes.size()) / 1024.0;
    ReportPerProfile(state, "ratio_to_reading", subject, baseline);
}

// The close of the program: the store reads remote.ini back before it
// replaces it, to keep a file it does not know as a backup (here it knows
// it: the run loaded it, and every save wrote it).
void BM_SaveSettings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PosixSettingsFile files;
    const std::string folder = BenchFolder();
    const std::string path = SettingsPath(folder);
    WriteFullSettings(files, folder, count);
    NullProfileView view;
    ProfileList profiles{view};
    ApplicationTable table;
    SettingsStore store(files, folder);
    const RepeatSettings repeat = store.Load(profiles, table);
    const std::string text = SettingsFileText(profiles, table, repeat);
    double subject = 0, writing = 0, unchecked = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        store.SaveSettings(profiles, table, repeat);
        const double took = Seconds(begin);
        state.SetIterationTime(took);
        subject += took;

        const auto writingBegin = Clock::now();
        files.ReplaceWholeFile(path, text);
        writing += Seconds(writingBegin);

        const auto uncheckedBegin = Clock::now();
        files.ReplaceWholeFile(path, SettingsFileBytes(files, SettingsFileText(profiles, table, repeat)));
        unchecked += Seconds(uncheckedBegin);
    }
    state.counters["ratio_to_unchecked_save"] = subject / unchecked;
    ReportPerProfile(state, "ratio_to_writing", subject, writing);
}

// The text alone, without the disk: what the save costs the processor.
void BM_SettingsFileText(benchmark::State& state) {
    const FullSettings settings(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SettingsFileText(settings.profiles, settings.table, settings.repeat));
    state.counters["per_profile"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The shapes of BM_LoadLargeFile, each filled up to size: what it costs the
// reader per byte of the file.
struct LargeShape {
    const char* name;
    std::string (*make)(std::size_t size);
};

std::string Repeated(std::size_t size, const std::string& head, const char* line) {
    std::string text = head;
    text.reserve(size);
    while (text.size() + std::char_traits<char>::length(line) <= size) text += line;
    return text;
}

const LargeShape LargeShapes[] = {
    {"line feeds", [](std::size_t size) { return std::string(size, '\n'); }},
    {"one-letter keys", [](std::size_t size) { return Repeated(size, "[Keys]\n", "a\n"); }},
    // Names of three characters from 64 kinds, then four: a section every
    // six or seven bytes.
    {"tiny sections",
     [](std::size_t size) {
         std::string text;
         text.reserve(size);
         char name[4];
         for (unsigned number = 0;; ++number) {
             const std::size_t length = number < 64 * 64 * 64 ? 3 : 4;
             if (text.size() + length + 3 > size) break;
             for (std::size_t k = 0, rest = number; k < length; ++k, rest /= 64)
                 name[k] = static_cast<char>('0' + rest % 64 + (rest % 64 >= 17 ? 32 : 0));  // digits, then no capitals
             text += '[';
             text.append(name, length);
             text += "]\n";
         }
         return text;
     }},
    {"repeated sections", [](std::size_t size) { return Repeated(size, "", "[a]\n"); }},
    {"long values",
     [](std::size_t size) {
         std::string text = "[Common]\r\nPrograms=10\r\n";
         const std::size_t each = size / 360 - 8;
         for (int p = 0; p < 10; ++p) {
             text += "[Prog" + std::to_string(p) + "]\r\nProgname=Profile\r\n";
             for (int b = 0; b < ButtonCount; ++b) text += std::to_string(b) + "=" + std::string(each, 'x') + "\r\n";
         }
         return text;
     }},
    {"UTF-8 keys", [](std::size_t size) { return Repeated(size, "\xEF\xBB\xBF[Keys]\n", "a\n"); }},
    // As the program writes long values that were UTF-8 read as 8-bit text
    // once too often ("\xC3\xA9" saved as "\xC3\x83\xC2\xA9"): every
    // character of the values takes two bytes in the file, and the text the
    // program holds is again well-formed UTF-8, so the load converts it back
    // to compare it with the file.
    {"double-encoded UTF-8",
     [](std::size_t size) {
         std::string text = "\xEF\xBB\xBF[Common]\r\nPrograms=10\r\n";
         const std::size_t pairs = (size / 360 - 8) / 4;
         std::string value;
         for (std::size_t k = 0; k < pairs; ++k) value += "\xC3\x83\xC2\xA9";
         for (int p = 0; p < 10; ++p) {
             text += "[Prog" + std::to_string(p) + "]\r\nProgname=Profile\r\n";
             for (int b = 0; b < ButtonCount; ++b) text += std::to_string(b) + "=" + value + "\r\n";
         }
         return text;
     }},
};

void BM_LoadLargeFile(benchmark::State& state) {
    const LargeShape& shape = LargeShapes[state.range(0)];
    PosixSettingsFile files;
    const std::string folder = BenchFolder();
    std::size_t size = 0;
    {
        const std::string text = shape.make(MaxSettingsFileSize);
        size = text.size();
        files.ReplaceWholeFile(SettingsPath(folder), text);
    }
    NullProfileView view;
    double subject = 0, baseline = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = HeapBytes();
        ResetPeakHeapBytes();
        const auto begin = Clock::now();
        {
            ProfileList profiles{view};
            ApplicationTable table;
            SettingsStore store(files, folder);
            benchmark::DoNotOptimize(store.Load(profiles, table));
            if (store.LoadProblem()) state.SkipWithError(store.LoadProblem()->c_str());
        }
        const double took = Seconds(begin);
        peak = std::max(peak, PeakHeapBytes() - before);
        state.SetIterationTime(took);
        subject += took;

        const auto baselineBegin = Clock::now();
        benchmark::DoNotOptimize(CountLines(files.ReadWholeFile(SettingsPath(folder)).Bytes));
        baseline += Seconds(baselineBegin);
    }
    state.SetLabel(shape.name);
    state.counters["peak_to_file"] = static_cast<double>(peak) / static_cast<double>(size);
    state.counters["ratio_to_reading"] = subject / baseline;
}

}  // namespace

BENCHMARK(BM_LoadLargeFile)->DenseRange(0, std::size(LargeShapes) - 1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettings)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSettings)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsFileText)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
