// One HID input report to the usages it has on, in ns per report, for each
// kind of remote the tests know (Wine's blocks of them): the MCE vendor
// array, the two-item 16-bit consumer array, the bitmap of eight buttons, and
// the usage-list array beside a vendor array. The baseline, measured first in
// the same run, is a plain copy of the same reports' bytes into a buffer of
// the list's size: what reading a report costs before any decoding.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <span>
#include <vector>

#include "AllocationCounter.h"
#include "remote/HidReport.h"
#include "support/HidPreparsedBlocks.h"

using namespace telvo::remote;

namespace {

struct Kind {
    std::span<const std::uint8_t> Block;
    std::vector<std::vector<std::uint8_t>> Reports;  // presses and releases
};

const Kind& KindOf(std::int64_t index) {
    namespace blocks = hidtest::blocks;
    static const Kind kinds[] = {
        {blocks::MceVendor, {{0x02, 0x5B}, {0x02, 0x00}, {0x02, 0x0D}, {0x02, 0x00}, {0x02, 0x48}, {0x02, 0x00}}},
        {blocks::Consumer16BitArray,
         {{0x01, 0x41, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00, 0x00}, {0x01, 0x23, 0x02, 0xE9, 0x00},
          {0x01, 0x00, 0x00, 0x00, 0x00}}},
        {blocks::ConsumerButtonBitmap, {{0x00, 0x01}, {0x00, 0x00}, {0x00, 0x82}, {0x00, 0x00}}},
        {blocks::ConsumerUsageListArray, {{0x03, 0x01, 0x00, 0x00}, {0x03, 0x00, 0x00, 0x00}, {0x03, 0x03, 0x00, 0x20}}},
    };
    return kinds[index];
}

double& BaselineNsPerReport() {
    static double ns = 0;
    return ns;
}

void BM_HidReportCopy(benchmark::State& state) {
    const Kind& kind = KindOf(0);
    std::uint8_t copy[sizeof(HidUsageList)];
    const auto start = std::chrono::steady_clock::now();
    std::size_t reports = 0;
    for (auto _ : state) {
        for (const auto& report : kind.Reports) {
            std::memcpy(copy, report.data(), report.size());
            benchmark::DoNotOptimize(copy);
            benchmark::ClobberMemory();
        }
        reports += kind.Reports.size();
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    BaselineNsPerReport() = elapsed.count() / static_cast<double>(reports);
    state.counters["ns/report"] = BaselineNsPerReport();
}

void BM_HidReportDecode(benchmark::State& state) {
    const Kind& kind = KindOf(state.range(0));
    const HidLayout layout = ParsePreparsedData(kind.Block).value();
    HidUsageList on;
    std::size_t usages = 0;
    const std::size_t allocationsBefore = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    std::size_t reports = 0;
    for (auto _ : state) {
        for (const auto& report : kind.Reports) {
            on.Count = 0;
            DecodeInputReport(layout, report, on);
            usages += on.Count;
            benchmark::DoNotOptimize(on);
        }
        reports += kind.Reports.size();
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const double nsPerReport = elapsed.count() / static_cast<double>(reports);
    state.counters["ns/report"] = nsPerReport;
    state.counters["usages/report"] = static_cast<double>(usages) / static_cast<double>(reports);
    state.counters["allocations/report"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(reports);
    if (BaselineNsPerReport() > 0) state.counters["x_byte_copy"] = nsPerReport / BaselineNsPerReport();
}

}  // namespace

// The baseline first, so that the ratio compares two measurements of this run.
// Args: 0 MCE vendor, 1 16-bit consumer array, 2 bitmap of buttons, 3 usage list.
BENCHMARK(BM_HidReportCopy);
BENCHMARK(BM_HidReportDecode)->DenseRange(0, 3);
