// The Receiver window's edit on a LIRC server alone, without an engine: what
// drives a button is what the bindings' Resolve decides, the server's text
// is compared trimmed, and a learning tells its key once and ends with the
// edit.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ReceiverSetup.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"

using namespace telvo::engine;

namespace {

class ReceiverSetupTest : public ::testing::Test {
protected:
    FakeLircConnection connection;
    LircServer server{connection};
    FakeKeyboard layout;
    PressSnapshotSlot snapshots;
    KeyboardReceiver keys{layout, snapshots};
    HidReceiver hid;

    void Connect(std::string_view text) {
        server.SetServer(text);
        connection.Events->LircConnected();
    }
};

TEST_F(ReceiverSetupTest, TheStandardNamesShownAreThoseThatResolveToTheButton) {
    struct Case {
        const char* name;
        std::vector<std::pair<ButtonIndex, LircBinding>> bindings;
        ButtonIndex button;
        std::vector<std::string_view> driving;
    };
    const Case cases[] = {
        {"no bindings", {}, 3, {"KEY_1", "KEY_NUMERIC_1"}},
        {"one name taken from any remote", {{10, {"KEY_1", "*"}}}, 3, {"KEY_NUMERIC_1"}},
        {"a binding to one remote leaves it to the others", {{10, {"KEY_1", "tv"}}}, 3, {"KEY_1", "KEY_NUMERIC_1"}},
        {"both names taken", {{10, {"KEY_1", "*"}}, {11, {"KEY_NUMERIC_1", "*"}}}, 3, {}},
        {"a button without one", {}, 16, {}},
    };
    for (const Case& c : cases) {
        LircBindings bindings;
        for (const auto& [button, binding] : c.bindings) bindings.Set(button, binding);
        server.SetBindings(bindings);
        ReceiverSetup setup{server, keys, hid};
        setup.Begin();
        EXPECT_EQ(setup.StandardNamesDriving(c.button), c.driving) << c.name;
        // Whatever is shown drives the button from a remote no binding names.
        for (const std::string_view name : setup.StandardNamesDriving(c.button))
            EXPECT_EQ(setup.Bindings().Resolve(name, "unnamed").Button, c.button) << c.name << " " << name;
    }
}

TEST_F(ReceiverSetupTest, BlanksAroundTheServersTextDoNotMakeItAnother) {
    Connect(" localhost\t");
    EXPECT_EQ(server.Server(), "localhost");
    ReceiverSetup setup{server, keys, hid};
    EXPECT_FALSE(setup.ServerChanged("localhost"));
    EXPECT_FALSE(setup.ServerChanged("\tlocalhost  "));
    EXPECT_TRUE(setup.ServerChanged("[::1]"));
    EXPECT_TRUE(setup.ServerChanged(""));
}

TEST_F(ReceiverSetupTest, ALearnedKeyIsToldOnceAndALearningEndsWithTheEdit) {
    std::vector<ButtonIndex> pressed;
    server.OnPresses = [&](std::span<const ButtonIndex> presses, std::span<const PressSource>) { pressed.insert(pressed.end(), presses.begin(), presses.end()); };
    std::optional<ReceiverSetup> setup(std::in_place, server, keys, hid);
    std::vector<ButtonIndex> learned;
    setup->OnLearned = [&](ButtonIndex button, LearnedFrom) { learned.push_back(button); };
    setup->Begin();
    Connect("localhost");
    ASSERT_TRUE(setup->StartLearning(5));
    connection.Events->LircReceived("0000000000000001 00 KEY_TV tv\n0000000000000002 00 KEY_MUTE tv\n");
    EXPECT_EQ(learned, (std::vector<ButtonIndex>{5}));
    EXPECT_EQ(setup->Bindings()[5], (LircBinding{"KEY_TV", "tv"}));
    EXPECT_FALSE(server.Bindings()[5]);  // nothing in force before OK
    EXPECT_EQ(pressed, (std::vector<ButtonIndex>{23}));  // the next key presses as ever

    // The window goes while a key is awaited: the server waits no more, and
    // the next key presses instead of reaching the edit that is gone.
    ASSERT_TRUE(setup->StartLearning(6));
    setup.reset();
    EXPECT_FALSE(server.Learning());
    connection.Now += 1000;
    connection.Events->LircReceived("0000000000000001 00 KEY_TV tv\n");
    EXPECT_EQ(pressed, (std::vector<ButtonIndex>{23, 0}));
}

// Both receivers wait for the key: the first that brings one counts, a lost
// server leaves the keyboard waiting, and a button keeps its key of the
// other kind until Forget removes both.
TEST_F(ReceiverSetupTest, TheFirstKeyOfEitherReceiverCountsAndForgetRemovesBoth) {
    Connect("localhost");
    ReceiverSetup setup{server, keys, hid};
    std::vector<std::pair<ButtonIndex, LearnedFrom>> learned;
    bool lost = false;
    setup.OnLearned = [&](ButtonIndex button, LearnedFrom from) { learned.emplace_back(button, from); };
    setup.OnLearningLost = [&] { lost = true; };
    setup.Begin();

    ASSERT_TRUE(setup.StartLearning(5));
    EXPECT_TRUE(server.Learning());
    EXPECT_TRUE(keys.Learning());
    keys.Learned(PhysicalKey{0x7C, false});  // F13
    EXPECT_EQ(learned, (std::vector<std::pair<ButtonIndex, LearnedFrom>>{{5, LearnedFrom::Keyboard}}));
    EXPECT_FALSE(server.Learning());
    EXPECT_EQ(setup.Keys()[5], ParseKeyName("_F13_"));
    EXPECT_FALSE(keys.Bindings()[5]);  // nothing in force before OK

    // The server's key for the same button: it keeps its keyboard key.
    ASSERT_TRUE(setup.StartLearning(5));
    connection.Events->LircReceived("0000000000000001 00 KEY_TV tv\n");
    EXPECT_FALSE(keys.Learning());
    EXPECT_EQ(setup.Bindings()[5], (LircBinding{"KEY_TV", "tv"}));
    EXPECT_EQ(setup.Keys()[5], ParseKeyName("_F13_"));

    // The connection goes while both wait: the keyboard still can bring it.
    ASSERT_TRUE(setup.StartLearning(6));
    connection.Events->LircFailed();
    EXPECT_FALSE(lost);
    EXPECT_EQ(setup.LearningButton(), 6);
    keys.Learned(PhysicalKey{0x7C, false});
    EXPECT_EQ(learned.back(), (std::pair<ButtonIndex, LearnedFrom>{6, LearnedFrom::Keyboard}));
    EXPECT_FALSE(setup.Keys()[5]);  // the key moved

    setup.Forget(5);
    EXPECT_FALSE(setup.Bindings()[5]);
    setup.Apply("localhost");
    EXPECT_EQ(keys.Bindings()[6], ParseKeyName("_F13_"));
    EXPECT_FALSE(server.Bindings()[5]);
}

// All three receivers wait for the key: a HID usage that comes first counts
// (the others wait no more, and it is in the log), only with the Receiver
// window in front; Forget removes the button's binding of every kind, Apply
// puts all three in force, Cancel drops the copy.
TEST_F(ReceiverSetupTest, AHidUsageIsLearnedWithTheOthersAndForgottenAndAppliedWithThem) {
    Connect("localhost");
    hid.SetDevicesPresent(1);
    ActivityLog log;
    ReceiverSetup setup{server, keys, hid};
    setup.Activity = &log;
    std::vector<std::pair<ButtonIndex, LearnedFrom>> learned;
    setup.OnLearned = [&](ButtonIndex button, LearnedFrom from) { learned.emplace_back(button, from); };
    setup.Begin();
    const auto report = [&](std::initializer_list<HidUsage> usages, bool inFront) {
        HidUsageList on;
        for (const HidUsage usage : usages) on.Add(usage);
        hid.Receive(1, HidDeviceId{0x045E, 0x006D}, 2, on, 1000, inFront);
    };

    ASSERT_TRUE(setup.StartLearning(5));
    EXPECT_TRUE(hid.Learning());
    report({{0xFFBC, 0x5B}}, false);  // the window not in front: not learned
    EXPECT_TRUE(learned.empty());
    report({}, false);
    report({{0xFFBC, 0x5B}}, true);
    EXPECT_EQ(learned, (std::vector<std::pair<ButtonIndex, LearnedFrom>>{{5, LearnedFrom::Hid}}));
    EXPECT_FALSE(server.Learning());
    EXPECT_FALSE(keys.Learning());
    EXPECT_EQ(setup.Hid()[5], ParseHidBinding("FFBC:5B"));
    EXPECT_FALSE(hid.Bindings()[5]);  // nothing in force before OK
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(ActivityLine(log.At(0)).substr(14), "HID FFBC:5B; learned for 3");

    // The keyboard's key and the server's for the same button: it keeps its
    // usage; the HID receiver waits no more once another brought the key.
    ASSERT_TRUE(setup.StartLearning(5));
    keys.Learned(PhysicalKey{0x7C, false});
    EXPECT_FALSE(hid.Learning());
    ASSERT_TRUE(setup.StartLearning(5));
    connection.Events->LircReceived("0000000000000001 00 KEY_TV tv\n");
    EXPECT_EQ(learned.back(), (std::pair<ButtonIndex, LearnedFrom>{5, LearnedFrom::Server}));
    EXPECT_EQ(setup.Hid()[5], ParseHidBinding("FFBC:5B"));

    // Learned again for another button, the usage moves; the server lost,
    // a HID usage can still come.
    ASSERT_TRUE(setup.StartLearning(6));
    connection.Events->LircFailed();
    EXPECT_EQ(setup.LearningButton(), 6);
    report({}, true);
    report({{0xFFBC, 0x5B}}, true);
    EXPECT_EQ(learned.back(), (std::pair<ButtonIndex, LearnedFrom>{6, LearnedFrom::Hid}));
    EXPECT_FALSE(setup.Hid()[5]);

    setup.Apply("localhost");
    EXPECT_EQ(hid.Bindings()[6], ParseHidBinding("FFBC:5B"));
    EXPECT_EQ(keys.Bindings()[5], ParseKeyName("_F13_"));
    EXPECT_EQ(server.Bindings()[5], (LircBinding{"KEY_TV", "tv"}));

    setup.Begin();
    setup.Forget(5);
    setup.Forget(6);
    EXPECT_FALSE(setup.Keys()[5]);
    EXPECT_FALSE(setup.Bindings()[5]);
    EXPECT_FALSE(setup.Hid()[6]);
    setup.Cancel();
    EXPECT_EQ(setup.Hid()[6], ParseHidBinding("FFBC:5B"));
    setup.Forget(6);
    setup.Apply("localhost");
    EXPECT_TRUE(hid.Bindings().Empty());
    EXPECT_EQ(keys.Bindings()[5], ParseKeyName("_F13_"));
}

}  // namespace
