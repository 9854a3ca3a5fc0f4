// A HID usage as a remote's report names a button (its usage page and usage,
// "FFBC:5B" the MCE remote's red button, "000C:0041" a consumer remote's OK),
// the device it came from, and the usages on in one report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace telvo::remote {

struct HidUsage {
    std::uint16_t Page = 0;
    std::uint16_t Usage = 0;
    friend bool operator==(const HidUsage&, const HidUsage&) = default;
};

// A device by its make: the vendor and product numbers of its USB or
// Bluetooth identity.
struct HidDeviceId {
    std::uint16_t Vendor = 0;
    std::uint16_t Product = 0;
    friend bool operator==(const HidDeviceId&, const HidDeviceId&) = default;
};

// The usages on in one report, in the order of its fields; at most Capacity
// (a report with more keeps the first ones). Fixed, so a report is decoded
// without touching the heap.
struct HidUsageList {
    static constexpr std::size_t Capacity = 16;
    std::array<HidUsage, Capacity> Usages{};
    std::uint8_t Count = 0;

    bool Add(HidUsage usage) {
        if (Count >= Capacity) return false;
        Usages[Count++] = usage;
        return true;
    }
    bool Contains(HidUsage usage) const {
        for (std::size_t i = 0; i < Count; ++i)
            if (Usages[i] == usage) return true;
        return false;
    }
    const HidUsage* begin() const { return Usages.data(); }
    const HidUsage* end() const { return Usages.data() + Count; }
};

// The collections this program listens to when nothing else asks for one:
// the MCE remote's vendor collection and consumer control.
inline constexpr HidUsage MceRemoteCollection{0xFFBC, 0x0088};
inline constexpr HidUsage ConsumerControlCollection{0x000C, 0x0001};

}  // namespace telvo::remote
