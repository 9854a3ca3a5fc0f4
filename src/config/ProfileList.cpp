#include "config/ProfileList.h"

#include <utility>

#include "config/ProgramName.h"

namespace telvo::config {

tKeyLayout::~tKeyLayout() {
    // Each step detaches the next profile's own Next before that profile is
    // destroyed, so no destructor below this one has a chain left to release.
    while (Next) Next = std::move(Next->Next);
}

// Stands in whenever no window is attached, so view_ is never null and calls through it need no
// check. It holds no state, so all lists can share it.
NullProfileView ProfileList::noView_;

void ProfileList::AttachView(ProfileView& view) {
    view_ = &view;
    // Entries are only appended here, so the view should start without any. They go in before the
    // selection, which refers to them by index.
    for (const tKeyLayout* p = firstLayout_.get(); p; p = p->Next.get()) view_->AddProfileEntry(p->Name);
    view_->SelectProfileEntry(selectedEntry_);
    if (shownLayout_)
        view_->ShowKeys(shownLayout_->Keys);
    else
        view_->ClearKeys();
}

void ProfileList::DetachView() { view_ = &noView_; }

tKeyLayout* ProfileList::ProfileAt(int number) const {
    // Covers the -1 that stands for no selection. A number past the end walks off the chain and
    // also gives null.
    if (number < 0) return nullptr;
    tKeyLayout* profile = firstLayout_.get();
    for (; profile && number > 0; --number) profile = profile->Next.get();
    return profile;
}

int ProfileList::ProfileCount() const {
    int count = 0;
    for (const tKeyLayout* p = firstLayout_.get(); p; p = p->Next.get()) ++count;
    return count;
}

int ProfileList::AddProfile(const std::string& name) {
    auto profile = std::make_unique<tKeyLayout>(name);
    tKeyLayout* added = profile.get();
    int number = 0;
    std::unique_ptr<tKeyLayout>* link = &firstLayout_;
    for (; *link; link = &(*link)->Next) ++number;
    *link = std::move(profile);
    currentLayout_ = shownLayout_ = added;
    selectedEntry_ = number;

    view_->AddProfileEntry(name);
    view_->SelectProfileEntry(number);
    view_->ClearKeys();
    Changed();
    return number;
}

void ProfileList::SelectProfile(int number) {
    tKeyLayout* profile = ProfileAt(number);
    if (!profile) return;
    currentLayout_ = shownLayout_ = profile;
    selectedEntry_ = number;
    view_->ShowKeys(profile->Keys);
    Changed();
}

tKeyLayout* ProfileList::SelectedWhileNoneIsCurrent(int& number) const {
    if (currentLayout_) return nullptr;
    number = selectedEntry_;
    return ProfileAt(number);
}

tKeyLayout* ProfileList::ProfileToEdit() {
    int number = -1;
    if (SelectedWhileNoneIsCurrent(number)) SelectProfile(number);
    return currentLayout_;
}

void ProfileList::SetProfileKey(remote::ButtonIndex button, const std::string& text) {
    if (button >= remote::ButtonCount) return;
    int number = -1;
    if (tKeyLayout* selected = SelectedWhileNoneIsCurrent(number)) {
        // The profile takes the text before it is shown, so the refill of
        // column 1 leaves the cell being edited as the user typed it.
        selected->Keys[button] = text;
        SelectProfile(number);
        Changed();
        return;
    }
    if (!currentLayout_) return;
    currentLayout_->Keys[button] = text;
    if (shownLayout_ == currentLayout_) view_->ShowKey(button, text);
    Changed();
}

void ProfileList::RenameCurrentProfile(const std::string& name) {
    if (!ProfileToEdit()) return;
    currentLayout_->Name = name;
    int number = 0;
    for (const tKeyLayout* p = firstLayout_.get(); p != currentLayout_; p = p->Next.get()) ++number;
    view_->SetProfileEntryText(number, name);
    Changed();
}

void ProfileList::DeleteProfile(int number) {
    if (!ProfileAt(number)) return;
    std::unique_ptr<tKeyLayout> removed;
    if (number == 0) {
        removed = std::move(firstLayout_);
        firstLayout_ = std::move(removed->Next);
        currentLayout_ = nullptr;
    } else {
        tKeyLayout* before = ProfileAt(number - 1);
        removed = std::move(before->Next);
        before->Next = std::move(removed->Next);
        currentLayout_ = before;
    }
    removed.reset();
    shownLayout_ = currentLayout_;
    selectedEntry_ = -1;

    view_->RemoveProfileEntry(number);
    view_->SelectProfileEntry(-1);
    if (currentLayout_)
        view_->ShowKeys(currentLayout_->Keys);
    else
        view_->ClearKeys();
    Changed();
}

std::optional<ProfileFound> MatchProfileName(std::string_view name, std::string_view caption, std::string_view program) {
    if (name.empty()) return std::nullopt;
    if (caption.find(name) != std::string_view::npos) return ProfileFound::ByCaption;
    if (!program.empty() && IsProgramName(name) && SameIgnoringCase(name, program)) return ProfileFound::ByProgram;
    return std::nullopt;
}

void ProfileList::Changed() {
    hasProgramProfile_ = false;
    for (const tKeyLayout* p = firstLayout_.get(); p && !hasProgramProfile_; p = p->Next.get())
        hasProgramProfile_ = IsProgramName(p->Name);
    if (OnChanged) OnChanged();
}

std::optional<FoundProfile> ProfileList::FindProfile(std::string_view caption, std::string_view program) const {
    if (caption.empty() && program.empty()) return std::nullopt;
    int number = 0;
    for (tKeyLayout* p = firstLayout_.get(); p; p = p->Next.get(), ++number) {
        if (const std::optional<ProfileFound> how = MatchProfileName(p->Name, caption, program))
            return FoundProfile{p, number, *how};
    }
    return std::nullopt;
}

std::optional<FoundProfile> ProfileList::FollowCaption(const std::string& caption, std::string_view program) {
    const std::optional<FoundProfile> found = FindProfile(caption, program);
    currentLayout_ = found ? found->Profile : nullptr;
    if (found) {
        shownLayout_ = found->Profile;
        selectedEntry_ = found->Number;
        view_->SelectProfileEntry(found->Number);
        view_->ShowKeys(found->Profile->Keys);
    }
    return found;
}

void ProfileList::RemoveAll() {
    // Column 1 of a view keeps the sequences it shows; nothing to show them
    // to a view attached later is left.
    currentLayout_ = shownLayout_ = nullptr;
    selectedEntry_ = -1;
    // Going from the last entry down keeps the remaining indexes valid. The chain must still exist
    // here, since ProfileCount walks it.
    for (int number = ProfileCount() - 1; number >= 0; --number) view_->RemoveProfileEntry(number);
    firstLayout_.reset();
}

void ProfileList::LoadProfiles(std::unique_ptr<tKeyLayout> first) {
    if (firstLayout_) RemoveAll();
    firstLayout_ = std::move(first);
    for (const tKeyLayout* p = firstLayout_.get(); p; p = p->Next.get()) view_->AddProfileEntry(p->Name);
    currentLayout_ = firstLayout_.get();
    if (currentLayout_) {
        shownLayout_ = currentLayout_;
        selectedEntry_ = 0;
        view_->SelectProfileEntry(0);
        view_->ShowKeys(currentLayout_->Keys);
    }
    Changed();
}

}  // namespace telvo::config
