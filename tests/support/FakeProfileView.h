// A profile view that keeps what the main window would show (the entries of
// progs, the selected entry, column 1 of keylist) and records every call.
#pragma once

#include <string>
#include <vector>

#include "config/ProfileList.h"

using namespace telvo::remote;
using namespace telvo::config;

class FakeProfileView : public ProfileView {
public:
    std::vector<std::string> Entries;  // progs
    int Selected = -1;                 // progs selection, -1 for none
    KeySequences Column{};             // keylist column 1
    // "Add Media", "Remove 2", "Text 1 x", "Select 0", "Show", "Clear", "Key 5 x"
    std::vector<std::string> Calls;

    void AddProfileEntry(const std::string& name) override {
        Calls.push_back("Add " + name);
        Entries.push_back(name);
    }
    void RemoveProfileEntry(int index) override {
        Calls.push_back("Remove " + std::to_string(index));
        Entries.erase(Entries.begin() + index);
        if (Selected == index) Selected = -1;
        else if (Selected > index) --Selected;
    }
    void SetProfileEntryText(int index, const std::string& name) override {
        Calls.push_back("Text " + std::to_string(index) + " " + name);
        Entries.at(static_cast<std::size_t>(index)) = name;
    }
    void SelectProfileEntry(int index) override {
        Calls.push_back("Select " + std::to_string(index));
        Selected = index;
    }
    void ShowKeys(const KeySequences& keys) override {
        Calls.push_back("Show");
        Column = keys;
    }
    void ClearKeys() override {
        Calls.push_back("Clear");
        Column = KeySequences{};
    }
    void ShowKey(ButtonIndex button, const std::string& keys) override {
        Calls.push_back("Key " + std::to_string(button) + " " + keys);
        Column.at(button) = keys;
    }
};

