#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/ProfileList.h"
#include "config/ProgramName.h"
#include "support/FakeProfileView.h"
#include "support/SmallStack.h"

using namespace telvo::remote;
using namespace telvo::config;

namespace {

using Names = std::vector<std::string>;

class ProfileListTest : public ::testing::Test {
protected:
    FakeProfileView view;
    ProfileList list{view};

    // Adds profiles with these names; key 0 of each holds its name, so that
    // the shown column tells which profile it came from.
    void AddProfiles(const Names& names) {
        for (const std::string& name : names) {
            list.AddProfile(name);
            list.SetProfileKey(0, name);
        }
        view.Calls.clear();
    }
    Names ChainNames() const {
        Names names;
        for (const tKeyLayout* p = list.FirstLayout(); p; p = p->Next.get()) names.push_back(p->Name);
        return names;
    }
    std::string CurrentName() const { return list.CurrentLayout() ? list.CurrentLayout()->Name : "(none)"; }
};

TEST_F(ProfileListTest, AddAppendsSelectsAndClearsTheColumn) {
    EXPECT_EQ(list.AddProfile("Editor"), 0);
    EXPECT_EQ(view.Calls, (Names{"Add Editor", "Select 0", "Clear"}));
    EXPECT_EQ(list.FirstLayout(), list.CurrentLayout());

    view.Column[4] = "left over";
    EXPECT_EQ(list.AddProfile(""), 1);  // an empty name is a name like any other
    EXPECT_EQ(list.AddProfile("Editor"), 2);
    EXPECT_EQ(ChainNames(), (Names{"Editor", "", "Editor"}));
    EXPECT_EQ(view.Entries, ChainNames());
    EXPECT_EQ(view.Selected, 2);
    EXPECT_EQ(view.Column, KeySequences{});
    EXPECT_EQ(list.CurrentLayout(), list.FirstLayout()->Next->Next.get());
    for (const std::string& keys : list.CurrentLayout()->Keys) EXPECT_EQ(keys, "");
}

TEST_F(ProfileListTest, SelectShowsTheProfileAndLeavesTheSelection) {
    AddProfiles({"A", "B", "C"});
    list.SelectProfile(1);
    EXPECT_EQ(CurrentName(), "B");
    EXPECT_EQ(view.Calls, (Names{"Show"}));
    EXPECT_EQ(view.Column[0], "B");

    for (int outside : {-1, 3, 1000}) {
        view.Calls.clear();
        list.SelectProfile(outside);
        EXPECT_EQ(CurrentName(), "B") << outside;
        EXPECT_TRUE(view.Calls.empty()) << outside;
    }
}

TEST_F(ProfileListTest, EditsGoToTheCurrentProfileOnly) {
    AddProfiles({"A", "B"});
    list.SelectProfile(0);
    view.Calls.clear();
    list.SetProfileKey(34, "_ENTER_");
    list.SetProfileKey(35, "ignored");
    list.SetProfileKey(NoButton, "ignored");
    EXPECT_EQ(list.FirstLayout()->Keys[34], "_ENTER_");
    // Only the edited row is shown again (a cell being edited holds the text
    // already and stays as it is).
    EXPECT_EQ(view.Calls, (Names{"Key 34 _ENTER_"}));

    view.Calls.clear();
    list.RenameCurrentProfile("B");  // a name another profile has is accepted
    EXPECT_EQ(ChainNames(), (Names{"B", "B"}));
    EXPECT_EQ(view.Calls, (Names{"Text 0 B"}));

    // Rename acts on the current profile's own entry, wherever the selection is.
    list.SelectProfile(1);
    view.Selected = 0;
    list.RenameCurrentProfile("Second");
    EXPECT_EQ(view.Entries, (Names{"B", "Second"}));
    EXPECT_EQ(view.Selected, 0);
}

// A press in a window whose caption names no profile leaves none current,
// while progs still shows its entry selected and the grid its sequences: an
// edit there, or a Rename, acts on that entry's profile, made current as if
// the entry had been clicked.
TEST_F(ProfileListTest, EditsWithoutACurrentProfileActOnTheSelectedEntry) {
    AddProfiles({"Editor", "Player"});
    list.SelectProfile(0);
    view.Selected = 0;
    list.FollowCaption("Calculator");
    ASSERT_EQ(list.CurrentLayout(), nullptr);
    view.Calls.clear();

    list.SetProfileKey(5, "typed");
    EXPECT_EQ(CurrentName(), "Editor");
    EXPECT_EQ(list.FirstLayout()->Keys[5], "typed");
    // The refill shows the cell being edited as typed, not as it was.
    EXPECT_EQ(view.Calls, (Names{"Show"}));
    EXPECT_EQ(view.Column[5], "typed");
    EXPECT_EQ(view.Selected, 0);

    // Rename: the entry's profile is the one the dialog opens with, and the
    // one renamed even if a press left none current while the dialog was open.
    list.FollowCaption("Calculator");
    EXPECT_EQ(list.ProfileToEdit(), list.FirstLayout());
    list.FollowCaption("Calculator - again");
    list.RenameCurrentProfile("Writer");
    EXPECT_EQ(ChainNames(), (Names{"Writer", "Player"}));
    EXPECT_EQ(view.Entries, ChainNames());
    EXPECT_EQ(CurrentName(), "Writer");
}

TEST_F(ProfileListTest, EditsWithoutACurrentProfileOrASelectedEntryChangeNothing) {
    AddProfiles({"Editor", "Player"});
    list.DeleteProfile(0);  // none current, no entry selected
    ASSERT_EQ(list.CurrentLayout(), nullptr);
    view.Calls.clear();
    list.SetProfileKey(0, "x");
    list.RenameCurrentProfile("Renamed");
    EXPECT_EQ(list.ProfileToEdit(), nullptr);
    EXPECT_EQ(ChainNames(), (Names{"Player"}));
    EXPECT_EQ(list.FirstLayout()->Keys[0], "Player");
    EXPECT_TRUE(view.Calls.empty());
}

TEST_F(ProfileListTest, DeleteProfile) {
    struct Case {
        Names names;
        int current;  // profile made current before, -1 for none
        int number;
        Names left;
        std::string current_after;
    };
    const Case cases[] = {
        {{"P0", "P1", "P2"}, 2, 2, {"P0", "P1"}, "P1"},
        {{"P0", "P1", "P2"}, 0, 2, {"P0", "P1"}, "P1"},  // whichever was current before
        {{"P0", "P1", "P2"}, -1, 2, {"P0", "P1"}, "P1"},
        {{"P0", "P1", "P2"}, 2, 1, {"P0", "P2"}, "P0"},
        {{"P0", "P1", "P2"}, 2, 0, {"P1", "P2"}, "(none)"},  // profile 0: none current
        {{"P0", "P1", "P2"}, 1, 0, {"P1", "P2"}, "(none)"},
        {{"P0"}, 0, 0, {}, "(none)"},
        {{"P0", "P1", "P2", "P3", "P4", "P5"}, 5, 3, {"P0", "P1", "P2", "P4", "P5"}, "P2"},
    };
    for (const Case& c : cases) {
        FakeProfileView v;
        ProfileList l{v};
        for (const std::string& name : c.names) {
            l.AddProfile(name);
            l.SetProfileKey(0, name);
        }
        if (c.current >= 0) l.SelectProfile(c.current);
        else l.FollowCaption("no profile here");
        v.Calls.clear();

        l.DeleteProfile(c.number);
        Names left;
        for (const tKeyLayout* p = l.FirstLayout(); p; p = p->Next.get()) left.push_back(p->Name);
        const std::string trace = "delete " + std::to_string(c.number) + " of " + std::to_string(c.names.size());
        EXPECT_EQ(left, c.left) << trace;
        EXPECT_EQ(v.Entries, c.left) << trace;
        EXPECT_EQ(v.Selected, -1) << trace;
        EXPECT_EQ(l.CurrentLayout() ? l.CurrentLayout()->Name : "(none)", c.current_after) << trace;
        // Column 1 shows the current profile, or is cleared.
        EXPECT_EQ(v.Column[0], l.CurrentLayout() ? c.current_after : "") << trace;
        EXPECT_EQ(v.Calls.back(), l.CurrentLayout() ? "Show" : "Clear") << trace;
    }
}

TEST_F(ProfileListTest, DeleteOfNoProfileChangesNothing) {
    list.DeleteProfile(0);  // empty list
    EXPECT_TRUE(view.Calls.empty());

    AddProfiles({"A", "B"});
    list.SelectProfile(0);
    view.Selected = 1;
    view.Calls.clear();
    for (int number : {-1, 2, 99}) {
        list.DeleteProfile(number);
        EXPECT_EQ(ChainNames(), (Names{"A", "B"})) << number;
        EXPECT_EQ(CurrentName(), "A") << number;
        EXPECT_EQ(view.Selected, 1) << number;
    }
    EXPECT_TRUE(view.Calls.empty());
}

TEST_F(ProfileListTest, LaterProfilesMoveUpAfterADelete) {
    AddProfiles({"P0", "P1", "P2", "P3", "P4", "P5"});
    list.DeleteProfile(3);
    list.SelectProfile(3);
    EXPECT_EQ(CurrentName(), "P4");
    list.SelectProfile(4);
    EXPECT_EQ(CurrentName(), "P5");
    EXPECT_EQ(list.ProfileCount(), 5);
}

TEST_F(ProfileListTest, FindProfileByCaptionOrProgram) {
    struct Case {
        Names names;
        std::string caption;
        int number;  // -1: none
        std::string program = {};  // the program file's name, empty: unreadable
        ProfileFound how = ProfileFound::ByCaption;
    };
    constexpr ProfileFound ByProgram = ProfileFound::ByProgram;
    const std::string name80(80, 'n');
    const Case cases[] = {
        {{"Editor", "Player"}, "Music Player - track 3", 1},
        {{"Player", "Music"}, "Music Player - track 3", 0},  // both occur: the earlier profile
        {{"", "Player"}, "Music Player", 1},                 // an empty name never matches
        {{""}, "Music Player", -1},
        {{"player"}, "Music Player", -1},                    // case counts
        {{"Music  Player"}, "Music Player", -1},             // blanks count
        {{" Player"}, "Music Player", 0},
        {{"Music Player - track 3 (paused)"}, "Music Player - track 3", -1},
        {{name80}, name80.substr(0, 79), -1},
        {{"Player"}, "", -1},
        {{}, "Music Player", -1},
        {{"\xE4nderung"}, "Datei \xE4nderung", 0},  // 8-bit text, byte for byte
        // By program file: whatever the caption, an empty one too.
        {{"Editor", "vlc.exe"}, "A film - 2h", 1, "vlc.exe", ByProgram},
        {{"vlc.exe"}, "", 0, "vlc.exe", ByProgram},
        {{"VLC.EXE"}, "A film", 0, "vlc.exe", ByProgram},  // letter case ignored
        {{"vlc.Exe"}, "A film", 0, "VLC.exe", ByProgram},
        {{"\xC9" "diteur.exe"}, "x", 0, "\xE9" "diteur.exe", ByProgram},  // É and é, Windows-1252
        {{"vlc.exe"}, "A film", -1, "vlc.exe2"},
        {{"vlc.exe"}, "A film", -1, "xvlc.exe"},                         // the whole file name
        {{"vlc.exe"}, "A film", -1},                                     // program unreadable
        {{"vlc"}, "A film", -1, "vlc"},                                  // no .exe: by caption only
        {{"bin\\vlc.exe"}, "A film", -1, "vlc.exe"},                   // a path is no program name
        {{"bin/vlc.exe"}, "A film", -1, "bin/vlc.exe"},
        {{".exe"}, "A film", -1, ".exe"},
        // List order decides between caption and program.
        {{"vlc.exe", "film"}, "A film", 0, "vlc.exe", ByProgram},
        {{"film", "vlc.exe"}, "A film", 0, "vlc.exe"},
        {{"vlc.exe"}, "vlc.exe - a film", 0, "other.exe"},  // the name in the caption counts too
        {{"Player", "vlc.exe"}, "Music Player", 0, "vlc.exe"},
    };
    for (const Case& c : cases) {
        FakeProfileView v;
        ProfileList l{v};
        for (const std::string& name : c.names) l.AddProfile(name);
        l.SelectProfile(0);
        const tKeyLayout* currentBefore = l.CurrentLayout();
        v.Calls.clear();

        const auto found = l.FindProfile(c.caption, c.program);
        EXPECT_EQ(found ? found->Number : -1, c.number) << c.caption << " / " << c.program;
        EXPECT_EQ(l.HasProgramProfile(), std::any_of(c.names.begin(), c.names.end(), IsProgramName));
        if (found) {
            EXPECT_EQ(found->How, c.how) << c.caption << " / " << c.program;
            const tKeyLayout* p = l.FirstLayout();
            for (int i = 0; i < found->Number; ++i) p = p->Next.get();
            EXPECT_EQ(found->Profile, p);
        }
        EXPECT_EQ(l.CurrentLayout(), currentBefore);
        EXPECT_TRUE(v.Calls.empty());
    }
}

TEST_F(ProfileListTest, FollowCaptionShowsAMatchAndKeepsTheViewOtherwise) {
    AddProfiles({"Editor", "Player"});
    list.SelectProfile(0);
    view.Selected = 0;
    view.Calls.clear();

    const auto found = list.FollowCaption("Music Player - track 3");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Number, 1);
    EXPECT_EQ(CurrentName(), "Player");
    EXPECT_EQ(view.Calls, (Names{"Select 1", "Show"}));
    EXPECT_EQ(view.Column[0], "Player");

    view.Calls.clear();
    EXPECT_FALSE(list.FollowCaption("Calculator"));
    EXPECT_EQ(list.CurrentLayout(), nullptr);
    EXPECT_TRUE(view.Calls.empty());  // progs and keylist still show Player
}

TEST_F(ProfileListTest, LoadProfilesReplacesTheList) {
    AddProfiles({"Old0", "Old1"});
    auto first = std::make_unique<tKeyLayout>("New0");
    first->Keys[0] = "k";
    first->Next = std::make_unique<tKeyLayout>("New1");
    list.LoadProfiles(std::move(first));
    EXPECT_EQ(ChainNames(), (Names{"New0", "New1"}));
    EXPECT_EQ(view.Entries, ChainNames());
    EXPECT_EQ(view.Selected, 0);
    EXPECT_EQ(view.Column[0], "k");
    EXPECT_EQ(list.CurrentLayout(), list.FirstLayout());

    view.Calls.clear();
    list.LoadProfiles(nullptr);
    EXPECT_EQ(list.FirstLayout(), nullptr);
    EXPECT_EQ(list.CurrentLayout(), nullptr);
    EXPECT_EQ(view.Calls, (Names{"Remove 1", "Remove 0"}));  // column 1 is left as it was
}

TEST(ProfileChain, ALongChainIsReleasedWithoutDeepRecursion) {
    // On a 64 KiB stack, a few thousand profiles overflow it if every
    // profile released the next one from its own destructor.
    constexpr int Profiles = 5000;
    int loaded = 0;
    int afterDeletes = 0;
    const bool ran = RunOnSmallStack(64 * 1024, [&] {
        FakeProfileView view;
        ProfileList list{view};
        auto first = std::make_unique<tKeyLayout>();
        tKeyLayout* last = first.get();
        for (int i = 1; i < Profiles; ++i) {
            last->Next = std::make_unique<tKeyLayout>();
            last = last->Next.get();
        }
        list.LoadProfiles(std::move(first));
        loaded = list.ProfileCount();
        list.DeleteProfile(0);
        list.DeleteProfile(1000);
        afterDeletes = list.ProfileCount();
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(loaded, Profiles);
    EXPECT_EQ(afterDeletes, Profiles - 2);
}

}  // namespace
