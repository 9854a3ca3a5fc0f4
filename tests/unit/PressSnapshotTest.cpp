// The snapshot of what a press would do: the engine publishes a new one
// after every kind of change, and a reader on another thread that holds an
// old one goes on reading it whole while new ones are published.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/RemoteEngine.h"
#include "support/FakeDesktop.h"
#include "support/FakeKeyboard.h"
#include "support/FakeLircConnection.h"
#include "support/FakeReceiverLibrary.h"
#include "support/FakeSettingsFile.h"

using namespace telvo;
using namespace telvo::engine;

namespace {

const std::string Folder = "C:\\Telvo\\";

class PressSnapshotTest : public ::testing::Test {
protected:
    FakeReceiverLibrary receiver;
    FakeKeyboard keyboard;
    FakeDesktop desktop;
    FakeSettingsFile files;
    FakeLircConnection lirc;
    RemoteEngine engine{EnginePorts{receiver, keyboard, desktop, files, lirc, Folder}};

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const PressSnapshot::Profile& profile : engine.Snapshot()->Profiles) names.push_back(profile.Name);
        return names;
    }
};

TEST_F(PressSnapshotTest, EveryChangeOfWhatAPressDoesIsPublished) {
    files.Files[Folder + "remote.ini"] =
        "[Common]\r\nPrograms=1\r\n\r\n[Applications]\r\nEPAR=1\r\n7=C:\\tv.exe\r\n\r\n"
        "[Prog0]\r\nProgname=Editor\r\n3=abc\r\n\r\n";
    engine.Start();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Editor"}));
    EXPECT_TRUE(engine.Snapshot()->Profiles[0].Sequences.test(3));
    EXPECT_EQ(engine.Snapshot()->Profiles[0].Sequences.count(), 1u);
    EXPECT_TRUE(engine.Snapshot()->Programs.test(7));
    EXPECT_TRUE(engine.Snapshot()->LaunchWhileProfile);

    config::ProfileList& profiles = engine.Profiles();
    profiles.AddProfile("Player");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Editor", "Player"}));
    profiles.SetProfileKey(12, "x");  // the added profile is current
    EXPECT_TRUE(engine.Snapshot()->Profiles[1].Sequences.test(12));
    profiles.SetProfileKey(12, "");
    EXPECT_FALSE(engine.Snapshot()->Profiles[1].Sequences.test(12));
    profiles.RenameCurrentProfile("Viewer");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Editor", "Viewer"}));
    profiles.DeleteProfile(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Viewer"}));

    config::ApplicationTable& applications = engine.Applications();
    applications.SetProgramPath(20, "C:\\radio.exe");
    EXPECT_TRUE(engine.Snapshot()->Programs.test(20));
    applications.SetProgramPath(7, "");
    EXPECT_FALSE(engine.Snapshot()->Programs.test(7));
    applications.SetLaunchWhileProfile(false);
    EXPECT_FALSE(engine.Snapshot()->LaunchWhileProfile);
}

TEST_F(PressSnapshotTest, AReaderKeepsTheSnapshotItTookWhileNewOnesArePublished) {
    engine.Start();
    engine.Profiles().AddProfile("b");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    // Every name published below is one letter repeated, the letter chosen
    // by its length: a torn or freed snapshot breaks that, and one changed
    // while held no longer has the name it had.
    const auto nameOfLength = [](std::size_t length) { return std::string(length, static_cast<char>('a' + length % 26)); };
    std::thread reader([&] {
        while (!done.load()) {
            const std::shared_ptr<const PressSnapshot> held = engine.Snapshot();
            const std::string first = held->Profiles.at(0).Name;
            for (int again = 0; again < 20; ++again)
                for (const PressSnapshot::Profile& profile : held->Profiles)
                    if (profile.Name != first || profile.Name != nameOfLength(profile.Name.size())) ++torn;
            ++reads;
        }
    });
    std::string last;
    for (int round = 0; round < 2000 || (reads.load() < 100 && round < 200000); ++round) {
        last = nameOfLength(1 + static_cast<std::size_t>(round % 200));
        engine.Profiles().RenameCurrentProfile(last);
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(engine.Snapshot()->Profiles[0].Name, last);
}

}  // namespace
