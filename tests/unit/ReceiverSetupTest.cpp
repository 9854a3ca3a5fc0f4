// The Receiver window's edit on a LIRC server alone, without an engine: what
// drives a button is what the bindings' Resolve decides, the server's text
// is compared trimmed, and a learning tells its key once and ends with the
// edit.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "engine/ReceiverSetup.h"
#include "support/FakeLircConnection.h"

using namespace telvo::engine;

namespace {

class ReceiverSetupTest : public ::testing::Test {
protected:
    FakeLircConnection connection;
    LircServer server{connection};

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
        ReceiverSetup setup{server};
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
    ReceiverSetup setup{server};
    EXPECT_FALSE(setup.ServerChanged("localhost"));
    EXPECT_FALSE(setup.ServerChanged("\tlocalhost  "));
    EXPECT_TRUE(setup.ServerChanged("[::1]"));
    EXPECT_TRUE(setup.ServerChanged(""));
}

TEST_F(ReceiverSetupTest, ALearnedKeyIsToldOnceAndALearningEndsWithTheEdit) {
    std::vector<ButtonIndex> pressed;
    server.OnPresses = [&](std::span<const ButtonIndex> presses) { pressed.insert(pressed.end(), presses.begin(), presses.end()); };
    std::optional<ReceiverSetup> setup(std::in_place, server);
    std::vector<ButtonIndex> learned;
    setup->OnLearned = [&](ButtonIndex button) { learned.push_back(button); };
    setup->Begin();
    EXPECT_FALSE(setup->StartLearning(5));  // no server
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

}  // namespace
