// The profile list: named sets of 35 key sequences in creation order, and the
// current profile whose sequences a button press types. Every operation that
// changes what the main window shows updates it in the same step through the
// ProfileView port.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "remote/Buttons.h"

namespace telvo::config {

// One key sequence per button index, as typed (key tokens unexpanded). The
// empty text means no sequence for that button.
using KeySequences = std::array<std::string, remote::ButtonCount>;

// One profile. The list owns the chain through Next.
struct tKeyLayout {
    std::string Name;
    KeySequences Keys;
    std::unique_ptr<tKeyLayout> Next;

    tKeyLayout() = default;
    explicit tKeyLayout(std::string name) : Name(std::move(name)) {}
    tKeyLayout(const tKeyLayout&) = delete;
    tKeyLayout& operator=(const tKeyLayout&) = delete;
    // Releases the rest of the chain one profile at a time, so that a long
    // chain never recurses once per profile.
    ~tKeyLayout();
};

// What the main window shows of the list: the list box `progs` (one entry per
// profile, in list order, and its selection) and column 1 of the grid
// `keylist`. The list keeps all of it itself and tells the view each change.
class ProfileView {
public:
    virtual ~ProfileView() = default;

    // progs: append an entry, remove entry index, change the text of entry index.
    virtual void AddProfileEntry(const std::string& name) = 0;
    virtual void RemoveProfileEntry(int index) = 0;
    virtual void SetProfileEntryText(int index, const std::string& name) = 0;
    // Selects entry index of progs, or no entry for -1. Never reported back as
    // a selection by the user.
    virtual void SelectProfileEntry(int index) = 0;

    // Column 1 of keylist: rows 0..34 show keys, or are all cleared, or one
    // row shows a new sequence.
    virtual void ShowKeys(const KeySequences& keys) = 0;
    virtual void ClearKeys() = 0;
    virtual void ShowKey(remote::ButtonIndex button, const std::string& keys) = 0;
};

// A view that shows nothing: the list's view while no window shows it.
class NullProfileView : public ProfileView {
public:
    void AddProfileEntry(const std::string&) override {}
    void RemoveProfileEntry(int) override {}
    void SetProfileEntryText(int, const std::string&) override {}
    void SelectProfileEntry(int) override {}
    void ShowKeys(const KeySequences&) override {}
    void ClearKeys() override {}
    void ShowKey(remote::ButtonIndex, const std::string&) override {}
};

// How a profile was found for a window: its name occurs in the caption, or
// it names the window's program file (IsProgramName).
enum class ProfileFound : std::uint8_t { ByCaption, ByProgram };

// Whether a profile of this name matches the window of that caption and
// program file name (empty when it could not be read), and how: by caption
// first, then by program. An empty name matches nothing.
std::optional<ProfileFound> MatchProfileName(std::string_view name, std::string_view caption, std::string_view program);

// A profile found by its place in the list.
struct FoundProfile {
    tKeyLayout* Profile;
    int Number;  // position from 0 at FirstLayout
    ProfileFound How = ProfileFound::ByCaption;
};

class ProfileList {
public:
    // A list that no window shows yet (AttachView), or one shown by view.
    ProfileList() = default;
    explicit ProfileList(ProfileView& view) : view_(&view) {}
    ProfileList(const ProfileList&) = delete;
    ProfileList& operator=(const ProfileList&) = delete;

    // The first profile of the chain (follow Next for the others), or none.
    const tKeyLayout* FirstLayout() const { return firstLayout_.get(); }
    // The current profile, or none. Valid only until the next operation that
    // deletes profiles: copy what is needed before anything can run in between.
    tKeyLayout* CurrentLayout() const { return currentLayout_; }
    // The entry of progs that is selected, or -1 for none. It is apart from
    // the current profile: a press in a window that names no profile leaves
    // none current and the entry selected.
    int SelectedEntry() const { return selectedEntry_; }
    // The profile whose sequences column 1 of keylist shows, or none (the
    // column is empty): the current profile, or the one shown last while
    // none is current.
    const tKeyLayout* ShownLayout() const { return shownLayout_; }

    // From now on view shows the list: it is told everything it shows (the
    // entries, the selection, column 1), then every change. DetachView
    // leaves the list shown by nothing.
    void AttachView(ProfileView& view);
    void DetachView();

    // Appends a profile with this name and 35 empty sequences and makes it
    // current; its new progs entry is selected and column 1 cleared. Returns
    // its profile number.
    int AddProfile(const std::string& name);
    // The user selected entry number of progs: its profile becomes current
    // and column 1 shows its sequences (the list box shows the selection
    // already). Nothing happens for a number that names no profile.
    void SelectProfile(int number);
    // The profile that an edit of the grid or a Rename acts on: the current
    // one; while none is current (a press in a window that names no profile)
    // but an entry of progs is selected, that entry's profile, which becomes
    // current first as if the entry had been clicked. None when neither.
    tKeyLayout* ProfileToEdit();
    // Sets a sequence of the profile to edit, typed into its cell or
    // recorded; ignored when there is none or the button index is 35 or more.
    // Column 1 shows it in that row (a cell being edited holds it already);
    // when the edit makes the selected entry's profile current, all of its
    // sequences are shown, this one already as typed.
    void SetProfileKey(remote::ButtonIndex button, const std::string& text);
    // Renames the profile to edit and its progs entry; ignored when there is
    // none.
    void RenameCurrentProfile(const std::string& name);
    // Removes and destroys profile number (-1 or a number past the end:
    // nothing happens). Afterwards profile number-1 is current, or none when
    // profile 0 was removed; no progs entry is selected; column 1 shows the
    // current profile or is cleared.
    void DeleteProfile(int number);
    // The first profile, in list order, that matches the window in front:
    // its non-empty name occurs in caption (exact bytes, case counts), or it
    // names a program file (IsProgramName) that is program, letter case
    // ignored. program is the file name of the window's program, empty when
    // it could not be read. None when no profile matches. Changes nothing.
    std::optional<FoundProfile> FindProfile(std::string_view caption, std::string_view program = {}) const;

    // Whether some profile's name names a program file. While none does, the
    // program in front never matters.
    bool HasProgramProfile() const { return hasProgramProfile_; }

    // The profile follow for a new window in front: the profile found for
    // caption and program becomes current (none included); on a match its
    // progs entry is selected and column 1 shows its sequences, otherwise
    // the view keeps what it shows. Returns what was found.
    std::optional<FoundProfile> FollowCaption(const std::string& caption, std::string_view program = {});

    // Number of profiles, counted along the chain.
    int ProfileCount() const;

    // Replaces the whole list by the chain starting at first, as the settings
    // file has read it: one progs entry per profile; the first profile becomes
    // current, its entry selected and its sequences shown. An empty chain
    // leaves no profile current and column 1 as it was.
    void LoadProfiles(std::unique_ptr<tKeyLayout> first);

    // Called after every change of what a press would find: a profile
    // added, deleted, renamed, selected, a sequence set, the list loaded.
    // Not after a follow (FollowCaption): the dispatch tells that.
    std::function<void()> OnChanged;

private:
    // Every change of names ends here, so the program-name flag is counted
    // again before anyone is told.
    void Changed();
    tKeyLayout* ProfileAt(int number) const;
    // The selected entry's profile when no profile is current, or none.
    tKeyLayout* SelectedWhileNoneIsCurrent(int& number) const;
    void RemoveAll();

    static NullProfileView noView_;
    ProfileView* view_ = &noView_;
    std::unique_ptr<tKeyLayout> firstLayout_;
    tKeyLayout* currentLayout_ = nullptr;
    int selectedEntry_ = -1;
    tKeyLayout* shownLayout_ = nullptr;
    bool hasProgramProfile_ = false;
};

}  // namespace telvo::config
