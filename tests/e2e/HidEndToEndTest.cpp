// The real remote.exe with HID remotes: devices of the tests' HID minidriver
// (tests/hid/), one per collection, whose input reports this test sends,
// key_log_app in front. A bound vendor-page usage, a standard usage and a
// bound consumer usage type their buttons' sequences; an unbound usage and a
// usage Windows acts on itself do nothing; a hold counts as the card's does;
// a device removed mid-hold ends the hold. Without [Hid] only the standard
// collections are listened to; a usage learned in the Receiver window is
// saved and in force after a restart. Run through scripts/with-hid, which
// gives the test a prefix of its own with the driver installed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../ui/UserDriver.h"
#include "RemoteDriver.h"
#include "support/HidTestDevice.h"
#include "support/Tray.h"
#include "support/Waits.h"

namespace {

const char* const KeyLogCaption = "Key log window";
constexpr std::uint16_t Vendor = 0x1784;

// A collection of a vendor page that no standard usage names: listened to
// only when a binding asks for its page.
const char* const OtherVendorDescriptor =
    "06 00 FF 09 01 A1 01 85 03 19 00 29 FF 15 00 26 FF 00 75 08 95 01 81 00 C0";

// A logged key message by its kind and virtual key: "down 88".
std::string KindAndKey(const std::string& line) {
    const std::string message = KeyLogWindow::Message(line);
    if (message.rfind("app ", 0) == 0) return message;
    const size_t second = message.find(' ', message.find(' ') + 1);
    return message.substr(0, second);
}

std::vector<std::string> Typed(char key, int count = 1) {
    std::vector<std::string> messages;
    for (int time = 0; time < count; ++time) {
        messages.push_back("down " + std::to_string(static_cast<int>(key)));
        messages.push_back("up " + std::to_string(static_cast<int>(key)));
    }
    return messages;
}

const std::vector<std::string> Nothing;

class HidEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const char* devices = std::getenv("TELVO_HID_DEVICES");
        ASSERT_TRUE(devices && std::string(devices) == "1")
            << "the tests' HID driver is not in this prefix: run the test through scripts/with-hid";
        ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 10000)) << "an icon is already in the tray";
    }

    // Wine's device list trails a removal by about 2 s: the next test's
    // program would count the devices of this one.
    void TearDown() override {
        for (const unsigned slot : added_) hidtest::RemoveDevice(slot);
        for (const std::uint16_t product : products_)
            EXPECT_TRUE(WaitFor([&] { return hidtest::FindRawInputDevice(Vendor, product) == nullptr; }, 10000))
                << "a removed device stayed listed";
    }

    // A device of the driver, once raw input lists it.
    void Add(unsigned slot, const char* descriptor, std::uint16_t product) {
        products_.push_back(product);
        hidtest::NewDevice newDevice;
        newDevice.slot = slot;
        newDevice.vendor = Vendor;
        newDevice.product = product;
        ASSERT_TRUE(hidtest::ParseHex(descriptor, newDevice.descriptor));
        const std::string error = hidtest::AddDevice(newDevice);
        ASSERT_EQ(error, "");
        added_.push_back(slot);
        ASSERT_NE(hidtest::WaitForRawInputDevice(Vendor, product, 10000), nullptr) << "device " << slot;
    }

    void Remove(unsigned slot) {
        EXPECT_EQ(hidtest::RemoveDevice(slot), "");
        added_.erase(std::remove(added_.begin(), added_.end(), slot), added_.end());
    }

    static void Send(unsigned slot, const char* report) {
        hidtest::Bytes bytes;
        ASSERT_TRUE(hidtest::ParseHex(report, bytes));
        ASSERT_EQ(hidtest::SendReport(slot, bytes), "") << report;
    }

    // A button's press and release: the report with the usage, then one
    // without it.
    static void Click(unsigned slot, const char* press, const char* release) {
        Send(slot, press);
        Sleep(50);
        Send(slot, release);
    }

    // The window's first key can lose its press under Wine: an unbound key
    // of the X server's keyboard first, once its release has come.
    static void WarmUp(const KeyLogWindow& log) {
        User::XServerKeys("key F16");
        ASSERT_TRUE(WaitFor([&] { return Has(log, "up 127"); }, 10000)) << "the first key did not arrive";
    }

    static bool Has(const KeyLogWindow& log, const std::string& kindAndKey) {
        for (const std::string& line : log.Lines())
            if (KindAndKey(line) == kindAndKey) return true;
        return false;
    }

    // The messages that the window gets from what press does: once as many
    // as expected have come, and a pause for any that should not come.
    static std::vector<std::string> Bring(const KeyLogWindow& log, const std::function<void()>& press,
                                          size_t expected) {
        const size_t before = log.Lines().size();
        press();
        WaitFor([&] { return log.Lines().size() >= before + expected; }, 8000);
        Sleep(700);
        const std::vector<std::string> lines = log.Lines();
        std::vector<std::string> brought;
        for (size_t at = before; at < lines.size(); ++at) brought.push_back(KindAndKey(lines[at]));
        return brought;
    }

    // A click on a window's caption, where no other window covers it,
    // brings it to the front.
    static bool ClickCaption(const User& user, HWND window) {
        RECT frame{};
        GetWindowRect(window, &frame);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        POINT point{frame.right - 60, (frame.top + client.y) / 2};
        while (point.x > frame.left + 20 && GetAncestor(WindowFromPoint(point), GA_ROOT) != window) point.x -= 10;
        user.Click(point.x, point.y);
        return WaitForForeground(window);
    }

private:
    std::vector<unsigned> added_;
    std::vector<std::uint16_t> products_;
};

}  // namespace

// Three remotes: an MCE vendor collection, a consumer 16-bit array and a
// consumer bitmap of buttons. [Hid] binds FFBC:47 to "1" (types x),
// 000C:0041 (OK) to button 5 (types c), and names 000C:00E9 (volume up,
// which Windows acts on itself) for button 6 (types v): refused. Standard
// usages: FFBC:5B (Red, types r) and 000C:0232 (Full Screen View, types f).
// RepeatCount 2: a hold presses at once, after 1500 ms, then every 500 ms.
TEST_F(HidEndToEnd, PressesTypeTheirButtonsSequencesHoldsCountAndARemovedDeviceEndsItsHold) {
    Add(11, hidtest::MceVendorDescriptor, 0x0011);
    Add(12, hidtest::ConsumerArrayDescriptor, 0x0012);
    Add(13, hidtest::ConsumerBitmapDescriptor, 0x0013);
    RemoteInstance remote("hid-press", Receiver::None);
    remote.WriteSettings(
        "[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=2\r\n"
        "[Prog0]\r\nProgname=Key log\r\n3=x\r\n5=c\r\n6=v\r\n15=f\r\n31=r\r\n"
        "[Hid]\r\n3=FFBC:47\r\n5=000C:0041\r\n6=000C:00E9\r\n");
    remote.Start();
    KeyLogWindow log(KeyLogCaption, remote.Folder());
    WarmUp(log);

    const struct {
        unsigned slot;
        const char* press;
        const char* release;
        std::vector<std::string> expected;
        const char* why;
    } cases[] = {
        {11, "02 47", "02 00", Typed('X'), "a bound vendor-page usage types its button's sequence"},
        {11, "02 5B", "02 00", Typed('R'), "a standard usage with no binding (Red)"},
        {12, "01 41 00 00 00", "01 00 00 00 00", Typed('C'), "a bound consumer usage of a 16-bit array"},
        {12, "01 32 02 00 00", "01 00 00 00 00", Typed('F'), "a standard usage above 0xFF in a 16-bit array"},
        {13, "01", "00", Typed('C'), "the bound consumer usage from a bitmap of buttons"},
        {11, "02 5F", "02 00", Nothing, "a usage of the vendor page that is not bound"},
        {13, "02", "00", Nothing, "a consumer usage that is not bound (Menu)"},
        {13, "08", "00", Nothing, "a usage Windows turns into a key (volume up), although [Hid] names it"},
    };
    for (const auto& step : cases)
        EXPECT_EQ(Bring(log, [&] { Click(step.slot, step.press, step.release); }, step.expected.size()),
                  step.expected)
            << step.press << ": " << step.why;

    // A hold of 2.25 s: presses at once, at 1500 and at 2000 ms.
    EXPECT_EQ(Bring(log,
                    [] {
                        Send(11, "02 47");
                        Sleep(2250);
                        Send(11, "02 00");
                    },
                    6),
              Typed('X', 3))
        << "a hold presses as the card's does at RepeatCount 2";
    // A new press ends the hold of the usage before: each types once.
    EXPECT_EQ(Bring(log,
                    [] {
                        Send(11, "02 47");
                        Sleep(300);
                        Send(11, "02 5B");
                        Sleep(1000);
                        Send(11, "02 00");
                    },
                    4),
              (std::vector<std::string>{"down 88", "up 88", "down 82", "up 82"}))
        << "another usage's press ends the hold";
    // The remote taken away 300 ms into a hold: no more presses.
    EXPECT_EQ(Bring(log,
                    [&] {
                        Send(11, "02 47");
                        Sleep(300);
                        Remove(11);
                        Sleep(2500);
                    },
                    2),
              Typed('X'))
        << "a device removed mid-hold ends the hold";
    // The other remotes go on.
    EXPECT_EQ(Bring(log, [] { Click(12, "01 41 00 00 00", "01 00 00 00 00"); }, 2), Typed('C'))
        << "after a device was removed";
    PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(remote.WaitForExit(10000));
}

// An MCE remote and a remote of another vendor page. Without [Hid] only the
// standard collections are listened to: the other page's reports do nothing,
// whatever their usages, and the Receiver window counts the MCE remote only.
// FFBC:47 learned for "1" in the Receiver window: OK puts it in force, the
// end of the program saves it in [Hid], and after a restart it types "1"'s
// sequence; a binding of the other page makes its reports count.
TEST_F(HidEndToEnd, WithoutHidOnlyTheStandardCollectionsAndAUsageLearnedIsSavedAndInForceAfterARestart) {
    UiThread ui;
    User user(ui);
    Add(21, hidtest::MceVendorDescriptor, 0x0021);
    Add(22, OtherVendorDescriptor, 0x0022);
    std::string saved;
    {
        RemoteInstance remote("hid-learn", Receiver::None);
        remote.WriteSettings("[Common]\r\nPrograms=1\r\nDisableRepeat=0\r\nRepeatCount=2\r\n"
                             "[Prog0]\r\nProgname=Key log\r\n3=x\r\n4=y\r\n31=r\r\n");
        remote.Start();
        ASSERT_TRUE(WaitFor(TrayIconShown, 10000)) << "no tray icon";
        KeyLogWindow log(KeyLogCaption, remote.Folder());
        WarmUp(log);
        EXPECT_EQ(Bring(log, [] { Click(22, "03 5B", "03 00"); }, 0), Nothing)
            << "a collection no binding asks for is not listened to";
        EXPECT_EQ(Bring(log, [] { Click(21, "02 5B", "02 00"); }, 2), Typed('R')) << "a standard usage";
        EXPECT_EQ(Bring(log, [] { Click(21, "02 47", "02 00"); }, 0), Nothing) << "nothing is bound";

        HWND window = OpenReceiverWindow(user, remote);
        EXPECT_EQ(LineOf(window, "HID remotes: "), "HID remotes: 1 present")
            << "only the devices of the collections listened to count";
        // Learn for "1" (row 3) with the Receiver window in front.
        user.ClickOn(FindWindowExA(window, nullptr, "TelvoStringGrid", nullptr));
        user.Press(VK_HOME, false, true);
        for (int step = 0; step < 3; ++step) user.Press(VK_DOWN);
        ASSERT_TRUE(RoundTrip(window));
        HWND learn = FindWindowExA(window, nullptr, "Button", "&Learn");
        HWND cancelLearning = FindWindowExA(window, nullptr, "Button", "Cancel learning");
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(learn) != FALSE; }, 5000)) << "Learn is not offered";
        user.ClickOn(learn);
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(cancelLearning) != FALSE; }, 5000))
            << "learning did not start";
        ASSERT_TRUE(WaitForForeground(window));
        const size_t logged = log.Lines().size();
        Click(21, "02 47", "02 00");
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(cancelLearning) == FALSE; }, 5000))
            << "the usage was not learned";
        Screenshot("e2e-hid-learned", {window});
        user.ClickOn(FindWindowExA(window, nullptr, "Button", "OK"));
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 5000)) << "OK did not close it";
        Sleep(500);
        EXPECT_EQ(log.Lines().size(), logged) << "the learned press typed something";

        // In force at once.
        ASSERT_TRUE(ClickCaption(user, log.Handle())) << "the key log window did not come to the front";
        EXPECT_EQ(Bring(log, [] { Click(21, "02 47", "02 00"); }, 2), Typed('X')) << "the learned usage, after OK";

        // The end of the program saves it in [Hid].
        PostMessageA(remote.MainWindow(), WM_CLOSE, 0, 0);
        ASSERT_TRUE(remote.WaitForExit(10000)) << "the program did not end";
        saved = remote.Settings();
        const std::vector<std::string> lines = CrLfLines(saved);
        const auto hid = std::find(lines.begin(), lines.end(), "[Hid]");
        ASSERT_NE(hid, lines.end()) << saved;
        ASSERT_LT(hid + 1, lines.end()) << saved;
        EXPECT_EQ(hid[1], "3=FFBC:47") << saved;
        EXPECT_TRUE(hid + 2 == lines.end() || hid[2].empty()) << saved;
    }

    // Started again with what it saved, and a binding of the other page.
    ASSERT_TRUE(WaitFor([] { return !TrayIconShown(); }, 10000)) << "the icon stayed in the tray";
    const std::string withOther = "[Hid]\r\n3=FFBC:47\r\n4=FF00:47\r\n";
    const size_t at = saved.find("[Hid]\r\n3=FFBC:47\r\n");
    ASSERT_NE(at, std::string::npos) << saved;
    saved.replace(at, std::string("[Hid]\r\n3=FFBC:47\r\n").size(), withOther);
    RemoteInstance again("hid-learn-again", Receiver::None);
    again.WriteSettings(saved);
    again.Start();
    KeyLogWindow log(KeyLogCaption, again.Folder());
    WarmUp(log);
    EXPECT_EQ(Bring(log, [] { Click(21, "02 47", "02 00"); }, 2), Typed('X')) << "the learned usage, after a restart";
    EXPECT_EQ(Bring(log, [] { Click(22, "03 47", "03 00"); }, 2), Typed('Y'))
        << "a binding of another page listens to its collections";
    PostMessageA(again.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(again.WaitForExit(10000));
}
