// HID remotes as a receiver: the buttons a remote sends as HID usages that
// Windows does nothing with (the MCE remote's own buttons, consumer usages
// such as OK or Menu). The Win32 side registers raw input for Collections(),
// decodes each report (remote/HidReport) and hands the usages on to Receive;
// it arms a timer for NextDue and calls Tick then. Everything here is the
// user-interface thread's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "remote/Buttons.h"
#include "remote/HidBindings.h"
#include "remote/HidUsage.h"
#include "remote/LircReceiver.h"
#include "remote/PressSource.h"
#include "remote/Receiver.h"

namespace telvo::engine {

// A device as raw input names it (its handle): opaque.
using HidDeviceKey = std::uintptr_t;

class HidReceiver final : public remote::Receiver {
public:
    HidReceiver() = default;
    HidReceiver(const HidReceiver&) = delete;
    HidReceiver& operator=(const HidReceiver&) = delete;

    // Receiver: "HID remotes: none present", "HID remotes: 1 present, 2
    // bound" (and ", learning", or why raw input is not available); the tray
    // tip says nothing.
    std::string StateLine() const override;
    std::string TipText() const override { return {}; }

    // The collections to register raw input for: always the MCE remote's and
    // consumer control (the standard usages come through them), and for a
    // binding on another page that page's every collection (Usage 0).
    // Told through OnCollectionsChanged whenever it changes.
    std::vector<remote::HidUsage> Collections() const;
    std::function<void()> OnCollectionsChanged;

    const remote::HidBindings& Bindings() const { return bindings_; }
    // In force for the next report; a hold in progress ends.
    void SetBindings(remote::HidBindings bindings);
    void SetRepeatRule(remote::RepeatRule rule) { rule_ = rule; }

    // The Win32 side: how many devices of the registered collections are
    // present, and whether raw input could be registered at all (why not).
    void SetDevicesPresent(int count);
    void SetUnavailable(std::string why);

    // One input report of a device, decoded: the usages it has on. A usage
    // that was not on in the previous report of the same device and report
    // ID is pressed: learned while learning and the Receiver window is in
    // front, else its button (HidBindings::ButtonOf) is pressed, and its hold
    // starts. The hold ends at a report of its device and report ID without
    // its usage, at another press, or when the device goes.
    void Receive(HidDeviceKey device, remote::HidDeviceId id, std::uint8_t reportId,
                 const remote::HidUsageList& on, std::uint64_t nowMs, bool receiverWindowInFront);
    // A device went away: its hold ends and its last report is forgotten.
    void DeviceRemoved(HidDeviceKey device);
    // The hold's rule in time: the press, then after three repeat periods
    // (1000 div the repeat count ms) a press every period until the hold
    // ends; with Disable key-repeat one press per hold. NextDue is when the
    // next repeat is due (none: no timer needed); Tick presses it, at most
    // one press per call.
    std::optional<std::uint64_t> NextDue() const;
    void Tick(std::uint64_t nowMs);

    // Learning: the next usage pressed while the Receiver window is in front
    // (other than those WindowsHandles) is told instead of pressed; its whole
    // hold presses nothing. Refused (false) while !CanLearn: raw input not
    // available, or no HID remote present.
    bool CanLearn() const;
    std::string WhyNotLearn() const;
    bool StartLearning(std::function<void(remote::HidUsage)> learned);
    void CancelLearning();
    bool Learning() const { return static_cast<bool>(learned_); }

    // Each press with its usage as where it came from (PressSource::Hid),
    // to the engine's dispatch; a hold's repeats that pressed nothing (with
    // Disable key-repeat), at its end, for the activity log.
    std::function<void(std::span<const remote::ButtonIndex>, std::span<const remote::PressSource>)> OnPresses;
    std::function<void(const remote::PressSource&, remote::ButtonIndex, int)> OnHoldRepeats;
    // A usage pressed that drives no button (and that Windows does not
    // handle), for the activity log: how a user finds a button's usage.
    std::function<void(const remote::PressSource&)> OnUnbound;

    // The program ends: nothing more is pressed or learned.
    void Stop();

    // The reports remembered for finding the usages newly on: one per device
    // and report ID, the least recently used one given up for a new one.
    static constexpr std::size_t RememberedReports = 16;

private:
    struct LastReport {
        bool Used = false;
        HidDeviceKey Device = 0;
        std::uint8_t ReportId = 0;
        remote::HidUsageList On;
        std::uint64_t Age = 0;  // the sequence number of its last report
    };
    struct Hold {
        bool Active = false;
        HidDeviceKey Device = 0;
        std::uint8_t ReportId = 0;
        remote::HidUsage Usage;
        remote::ButtonIndex Button = remote::NoButton;
        bool Learned = false;  // the learned usage's hold: presses nothing
        std::uint64_t DueMs = 0;
        int Unpressed = 0;  // repeats that Disable key-repeat kept from pressing
    };

    LastReport& ReportOf(HidDeviceKey device, std::uint8_t reportId);
    void StartHold(HidDeviceKey device, std::uint8_t reportId, remote::HidUsage usage, remote::ButtonIndex button,
                   bool learned, std::uint64_t nowMs);
    // The hold ends: its repeats that pressed nothing are told.
    void EndHold();
    std::uint64_t PeriodMs() const;

    remote::HidBindings bindings_;
    remote::RepeatRule rule_;
    std::function<void(remote::HidUsage)> learned_;
    int present_ = 0;
    std::string unavailable_;
    bool stopped_ = false;
    std::array<LastReport, RememberedReports> reports_{};
    std::uint64_t reportSequence_ = 0;
    Hold hold_;
};

}  // namespace telvo::engine
