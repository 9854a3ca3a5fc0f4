// HID remotes as a receiver, fed decoded reports at fake times: the usages
// newly on press, the hold's rule in time, the ends of a hold, learning, the
// state line and the collections to listen to.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/HidReceiver.h"
#include "engine/RemoteEngine.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"
#include "support/FakeProfileView.h"
#include "support/FakeReceiverLibrary.h"
#include "support/FakeSettingsFile.h"

using namespace telvo;
using namespace telvo::engine;
using namespace telvo::remote;

namespace {

constexpr HidUsage Red{0xFFBC, 0x5B};
constexpr HidUsage Green{0xFFBC, 0x5C};
constexpr HidUsage Ok{0x000C, 0x0041};
constexpr HidUsage VolumeUp{0x000C, 0x00E9};
constexpr HidDeviceId Make{0x045E, 0x006D};
constexpr HidDeviceKey Remote1 = 0x10, Remote2 = 0x20;

HidUsageList On(std::initializer_list<HidUsage> usages) {
    HidUsageList list;
    for (const HidUsage usage : usages) list.Add(usage);
    return list;
}

class HidReceiverTest : public ::testing::Test {
public:
    HidReceiver hid;
    std::vector<std::pair<std::uint64_t, ButtonIndex>> presses;  // when, which
    std::vector<std::string> sources;
    std::vector<std::string> holdEnds;  // "source button repeats"
    std::vector<std::string> unbound;
    std::uint64_t now = 1000;

    HidReceiverTest() {
        hid.OnPresses = [this](std::span<const ButtonIndex> buttons, std::span<const PressSource> from) {
            ASSERT_EQ(buttons.size(), from.size());
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                presses.emplace_back(now, buttons[i]);
                sources.push_back(from[i].Text());
            }
        };
        hid.OnHoldRepeats = [this](const PressSource& source, ButtonIndex button, int repeats) {
            holdEnds.push_back(source.Text() + " " + std::to_string(button) + " " + std::to_string(repeats));
        };
        hid.OnUnbound = [this](const PressSource& source) { unbound.push_back(source.Text()); };
        hid.SetRepeatRule({5, false});  // a period of 200 ms
    }
    void Report(std::initializer_list<HidUsage> usages, HidDeviceKey device = Remote1, std::uint8_t reportId = 2,
                bool inFront = false) {
        hid.Receive(device, Make, reportId, On(usages), now, inFront);
    }
    // The Win32 side's timer: Tick at every due time up to `until`.
    void RunUntil(std::uint64_t until) {
        while (const std::optional<std::uint64_t> due = hid.NextDue()) {
            if (*due > until) break;
            now = *due;
            hid.Tick(now);
        }
        now = until;
    }
    std::vector<std::uint64_t> PressTimes() const {
        std::vector<std::uint64_t> times;
        for (const auto& press : presses) times.push_back(press.first);
        return times;
    }
};

TEST_F(HidReceiverTest, AHoldPressesAtOnceThenAfterThreePeriodsThenEveryPeriodUntilTheRelease) {
    Report({Red});
    EXPECT_EQ(hid.NextDue(), 1600u);
    hid.Tick(1599);  // early: nothing
    Report({Red});   // the same usage again: no new press
    RunUntil(2150);
    Report({});
    EXPECT_FALSE(hid.NextDue());
    RunUntil(3000);
    EXPECT_EQ(PressTimes(), (std::vector<std::uint64_t>{1000, 1600, 1800, 2000}));
    for (const auto& press : presses) EXPECT_EQ(press.second, 31);
    EXPECT_EQ(sources.front(), "HID FFBC:5B");
    EXPECT_TRUE(holdEnds.empty());

    // A late timer gives one press, then the period again from then.
    presses.clear();
    Report({Red});
    hid.Tick(now + 2000);
    hid.Tick(now + 2000);
    EXPECT_EQ(presses.size(), 2u);
    EXPECT_EQ(hid.NextDue(), now + 2200);
}

TEST_F(HidReceiverTest, DisableRepeatPressesOncePerHoldAndCountsTheRepeatsItKept) {
    hid.SetRepeatRule({5, true});
    Report({Red});
    RunUntil(2250);  // due at 1600, 1800, 2000, 2200
    Report({});
    EXPECT_EQ(PressTimes(), (std::vector<std::uint64_t>{1000}));
    EXPECT_EQ(holdEnds, (std::vector<std::string>{"HID FFBC:5B 31 4"}));

    // A hold ended before its first repeat tells nothing.
    Report({Red});
    RunUntil(now + 500);
    Report({});
    EXPECT_EQ(holdEnds.size(), 1u);
}

TEST_F(HidReceiverTest, AHoldEndsWithItsDeviceOrAnotherPressButNotWithAnotherReportId) {
    const struct {
        const char* name;
        void (*end)(HidReceiverTest&);
        bool ends;
    } cases[] = {
        {"the device removed", [](HidReceiverTest& t) { t.hid.DeviceRemoved(Remote1); }, true},
        {"another device removed", [](HidReceiverTest& t) { t.hid.DeviceRemoved(Remote2); }, false},
        {"another usage pressed", [](HidReceiverTest& t) { t.Report({Red, Green}); }, true},
        {"another device's press", [](HidReceiverTest& t) { t.Report({Ok}, Remote2); }, true},
        {"a report of another report ID", [](HidReceiverTest& t) { t.Report({}, Remote1, 3); }, false},
        {"another device's empty report", [](HidReceiverTest& t) { t.Report({}, Remote2); }, false},
        {"a usage Windows handles", [](HidReceiverTest& t) { t.Report({Red, VolumeUp}); }, false},
        {"new bindings", [](HidReceiverTest& t) { t.hid.SetBindings({}); }, true},
    };
    for (const auto& c : cases) {
        hid.DeviceRemoved(Remote1);
        hid.DeviceRemoved(Remote2);
        presses.clear();
        Report({Red});
        c.end(*this);
        const bool held = hid.NextDue() && presses.back().second == 31;
        EXPECT_EQ(held, !c.ends) << c.name;
        RunUntil(now + 700);
        EXPECT_EQ(std::count(presses.begin(), presses.end(), std::make_pair(now - 100, ButtonIndex{31})), c.ends ? 0 : 1)
            << c.name;
    }

    // Removed, the device's last report is forgotten: its usage presses again.
    hid.DeviceRemoved(Remote1);
    presses.clear();
    Report({Red});
    hid.DeviceRemoved(Remote1);
    Report({Red});
    EXPECT_EQ(presses.size(), 2u);
}

TEST_F(HidReceiverTest, UsagesNewlyOnPressPerDeviceAndReportId) {
    HidBindings bindings;
    bindings.Set(5, HidBinding{Ok, std::nullopt});
    hid.SetBindings(bindings);
    Report({Ok});
    Report({Ok}, Remote1, 3);  // another report ID of the device
    Report({Ok}, Remote2);     // another device
    Report({Ok, Red});         // only Red is new
    Report({VolumeUp, {0x000C, 0x0042}});  // Windows' own, and one that drives nothing
    EXPECT_EQ(sources, (std::vector<std::string>{"HID 000C:0041", "HID 000C:0041", "HID 000C:0041", "HID FFBC:5B"}));
    EXPECT_EQ(unbound, (std::vector<std::string>{"HID 000C:0042"}));
    EXPECT_FALSE(hid.NextDue());  // a usage that drives nothing repeats nothing

    // More devices and report IDs than are remembered: the table stays its
    // size, and the newest ones still press only what is new.
    for (HidDeviceKey device = 100; device < 100 + 3 * HidReceiver::RememberedReports; ++device) {
        presses.clear();
        Report({Red}, device);
        Report({Red}, device);
        EXPECT_EQ(presses.size(), 1u) << device;
    }
}

TEST_F(HidReceiverTest, ALearnedUsageIsToldOnlyWithTheReceiverWindowInFrontAndItsHoldPressesNothing) {
    std::vector<HidUsage> learned;
    EXPECT_FALSE(hid.CanLearn());  // no remote present
    EXPECT_FALSE(hid.StartLearning([&](HidUsage usage) { learned.push_back(usage); }));
    EXPECT_EQ(hid.WhyNotLearn(), "Learn waits until a HID remote is present.");
    hid.SetDevicesPresent(1);
    ASSERT_TRUE(hid.StartLearning([&](HidUsage usage) { learned.push_back(usage); }));
    EXPECT_EQ(hid.StateLine(), "HID remotes: 1 present, learning");

    Report({Red});  // the window not in front: a press as ever
    Report({});
    Report({VolumeUp}, Remote1, 2, true);  // Windows' own: not learned
    EXPECT_EQ(presses.size(), 1u);
    EXPECT_TRUE(learned.empty());
    Report({VolumeUp, Green}, Remote1, 2, true);
    EXPECT_EQ(learned, (std::vector<HidUsage>{Green}));
    EXPECT_FALSE(hid.Learning());
    RunUntil(now + 2000);
    Report({}, Remote1, 2, true);
    EXPECT_EQ(presses.size(), 1u);  // the learned hold pressed nothing
    EXPECT_TRUE(holdEnds.empty());
    Report({Green}, Remote1, 2, true);  // pressed again: a press
    EXPECT_EQ(presses.size(), 2u);

    hid.SetUnavailable("RegisterRawInputDevices failed");
    EXPECT_FALSE(hid.StartLearning(nullptr));
    EXPECT_EQ(hid.StateLine(), "HID remotes: not available (RegisterRawInputDevices failed)");
}

TEST_F(HidReceiverTest, TheStateLineAndTheCollectionsFollowTheBindings) {
    int changes = 0;
    hid.OnCollectionsChanged = [&] { ++changes; };
    const std::vector<HidUsage> standard{MceRemoteCollection, ConsumerControlCollection};
    EXPECT_EQ(hid.Collections(), standard);
    EXPECT_EQ(hid.StateLine(), "HID remotes: none present");
    HidBindings bindings;
    bindings.Set(5, HidBinding{Ok, std::nullopt});
    bindings.Set(6, HidBinding{Red, Make});
    hid.SetBindings(bindings);
    EXPECT_EQ(changes, 0);  // the standard collections hold them
    hid.SetDevicesPresent(2);
    EXPECT_EQ(hid.StateLine(), "HID remotes: 2 present, 2 bound");
    bindings.Set(7, HidBinding{{0xFF00, 0x01}, std::nullopt});
    bindings.Set(8, HidBinding{{0x0009, 0x03}, std::nullopt});
    bindings.Set(9, HidBinding{{0xFF00, 0x02}, Make});
    bindings.Set(10, HidBinding{{0x0001, 0x06}, std::nullopt});  // a keyboard's: never listened to
    hid.SetBindings(bindings);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(hid.Collections(), (std::vector<HidUsage>{MceRemoteCollection, ConsumerControlCollection, {0xFF00, 0}, {0x0009, 0}}));
    hid.SetBindings({});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(hid.Collections(), standard);

    // Stopped: nothing more is pressed.
    Report({Red});
    hid.Stop();
    EXPECT_FALSE(hid.NextDue());
    Report({});
    Report({Green});
    hid.Tick(now + 5000);
    EXPECT_EQ(presses.size(), 1u);
    EXPECT_FALSE(hid.CanLearn());
}

}  // namespace

namespace {

// The engine's fourth receiver: bound from [Hid] at start, its presses
// carried out by the one dispatch, its holds and unbound usages in the
// activity log, saved with the rest.
TEST(HidEngine, BoundAtStartPressedThroughTheDispatchLoggedAndSaved) {
    const std::string folder = "C:\\Telvo\\", path = folder + "remote.ini";
    FakeReceiverLibrary receiver;
    FakeKeyboard keyboard;
    FakeDesktop desktop;
    FakeSettingsFile files;
    FakeLircConnection lirc;
    FakeProfileView view;
    files.Files[path] =
        "[Common]\r\nPrograms=1\r\nRepeatCount=5\r\n\r\n[Applications]\r\n\r\n"
        "[Prog0]\r\nProgname=Player\r\n5=ok\r\n31=rr\r\n\r\n"
        "[Hid]\r\n5=000C:0041\r\n";
    RemoteEngine engine{EnginePorts{receiver, keyboard, desktop, files, lirc, folder}};
    engine.Profiles().AttachView(view);
    engine.Start();
    HidReceiver& hid = engine.Hid();
    EXPECT_EQ(engine.Receivers()[3], &hid);
    EXPECT_EQ(hid.StateLine(), "HID remotes: none present, 1 bound");
    EXPECT_EQ(hid.TipText(), "");

    desktop.Caption = "Music Player";
    std::uint64_t now = 5000;
    const auto report = [&](std::initializer_list<HidUsage> usages) { hid.Receive(Remote1, Make, 1, On(usages), now, false); };
    report({Red});  // a standard usage
    report({});
    report({Ok});   // the binding
    ASSERT_TRUE(hid.NextDue());
    EXPECT_EQ(*hid.NextDue(), now + 600);  // the repeat count of the file
    now += 650;
    hid.Tick(now);
    EXPECT_EQ(keyboard.PressedLettersAndDigits(), "rrokok");
    engine.SetDisableRepeat(true);
    now += 200;
    hid.Tick(now);
    report({});
    report({{0x000C, 0x0042}});
    EXPECT_EQ(keyboard.PressedLettersAndDigits(), "rrokok");

    std::vector<std::string> lines;
    for (std::size_t i = 0; i < engine.Activity().Size(); ++i) lines.push_back(ActivityLine(engine.Activity().At(i)).substr(14));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "HID FFBC:5B; Red; Player, by caption; typed rr");
    EXPECT_EQ(lines[2], "HID 000C:0041; 3; Player, by caption; typed ok");
    EXPECT_EQ(lines[3], "HID 000C:0041; 3; held: 1 repeat pressed nothing");
    EXPECT_EQ(lines[4], "HID 000C:0042; nothing: it drives no button");

    HidBindings learned = hid.Bindings();
    learned.Learn(34, {0xFFBC, 0x5C});
    hid.SetBindings(learned);
    engine.Save();
    const std::string saved = files.Files.at(path);
    EXPECT_NE(saved.find("\r\n[Hid]\r\n5=000C:0041\r\n34=FFBC:5C\r\n\r\n"), std::string::npos) << saved;

    report({});
    report({Ok});
    engine.Stop();
    EXPECT_FALSE(hid.NextDue());
    report({Red});
    EXPECT_EQ(keyboard.PressedLettersAndDigits(), "rrokokok");
}

}  // namespace
