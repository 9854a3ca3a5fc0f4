/*
 * Checks how the key name and remote name of a LIRC line find their button. The table of standard
 * names is compared with the button catalogue, bindings are read from and written to settings
 * text, and LircBindings is filled with Set or Learn and then asked with Resolve. A binding for
 * the line's own remote goes before one for any remote, and a standard name counts only where no
 * binding fits.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "remote/LircBindings.h"
#include "remote/LircProtocol.h"

using namespace telvo::remote;

namespace {

using namespace std::string_literals;

// Searches the catalogue from index 0 and gives the first match. A display name that isn't there
// records a failure without ending the test; the failure is needed because the returned NoButton
// would equal a lookup that found nothing either.
ButtonIndex ButtonNamed(std::string_view displayName) {
    for (int i = 0; i < ButtonCount; ++i)
        if (ButtonCatalogue[i].DisplayName == displayName) return static_cast<ButtonIndex>(i);
    ADD_FAILURE() << "no button " << displayName;
    return NoButton;
}

TEST(LircStandardNamesTest, EachNameDrivesTheButtonOfItsMeaning) {
    // By the catalogue's display names, so that the table's indices are
    // checked against the catalogue rather than against themselves.
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"KEY_TV", "TV/FM"},          {"KEY_CD", "CD"},
        {"KEY_POWER", "Power"},       {"KEY_1", "1"},
        {"KEY_2", "2"},               {"KEY_3", "3"},
        {"KEY_4", "4"},               {"KEY_5", "5"},
        {"KEY_6", "6"},               {"KEY_7", "7"},
        {"KEY_8", "8"},               {"KEY_9", "9"},
        {"KEY_0", "0"},               {"KEY_NUMERIC_1", "1"},
        {"KEY_NUMERIC_2", "2"},       {"KEY_NUMERIC_3", "3"},
        {"KEY_NUMERIC_4", "4"},       {"KEY_NUMERIC_5", "5"},
        {"KEY_NUMERIC_6", "6"},       {"KEY_NUMERIC_7", "7"},
        {"KEY_NUMERIC_8", "8"},       {"KEY_NUMERIC_9", "9"},
        {"KEY_NUMERIC_0", "0"},       {"KEY_VIDEO", "Video"},
        {"KEY_AUDIO", "Audio"},       {"KEY_FULL_SCREEN", "Fullscreen"},
        {"KEY_PAUSE", "Freeze"},      {"KEY_CAMERA", "Capture"},
        {"KEY_MUTE", "Mute"},         {"KEY_PREVIOUS", "<"},
        {"KEY_NEXT", ">"},            {"KEY_VOLUMEUP", "Volume +"},
        {"KEY_VOLUMEDOWN", "Volume -"}, {"KEY_CHANNELUP", "Channel +"},
        {"KEY_CHANNELDOWN", "Channel -"}, {"KEY_RED", "Red"},
        {"KEY_GREEN", "Green"},       {"KEY_YELLOW", "Yellow"},
        {"KEY_BLUE", "Blue"},
    };
    // Equal sizes catch a table entry that the list above doesn't name, which the lookups alone
    // would miss.
    ASSERT_EQ(std::size(expected), LircStandardNames.size());
    for (const auto& [name, displayName] : expected) EXPECT_EQ(StandardNameButton(name), ButtonNamed(displayName)) << name;

    // Each name once, each a name a line could carry.
    std::set<std::string_view> names;
    for (const LircStandardName& entry : LircStandardNames) {
        // insert gives false in second when the name is in the set already, so a duplicate fails
        // here.
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name;
        EXPECT_LT(entry.Button, ButtonCount);
        for (const char c : entry.Name) EXPECT_TRUE(IsLircNameByte(c)) << entry.Name;
    }
    // A lookup needs the exact bytes: lower case or a trailing space finds nothing, and
    // KEY_NUMERIC_11 isn't taken for KEY_NUMERIC_1.
    for (const std::string_view other : {"KEY_OK", "key_volumeup", "KEY_VOLUMEUP ", "", "KEY_NUMERIC_11"})
        EXPECT_EQ(StandardNameButton(other), NoButton) << other;
}

TEST(LircStandardNamesTest, NamesOfEachButton) {
    // Counts the entries reached by way of their buttons. If an entry were missing from what its
    // button returns, the sum would fall short of the table's size.
    std::size_t listed = 0;
    for (int button = 0; button < ButtonCount; ++button) {
        for (const LircStandardName& entry : StandardNamesOf(static_cast<ButtonIndex>(button))) {
            EXPECT_EQ(entry.Button, button);
            EXPECT_EQ(StandardNameButton(entry.Name), button);
            ++listed;
        }
    }
    EXPECT_EQ(listed, LircStandardNames.size());  // the table is ordered by button
    // Ends the test on a wrong size, since the next line reads element 0. The two names are KEY_5
    // and KEY_NUMERIC_5.
    ASSERT_EQ(StandardNamesOf(ButtonNamed("5")).size(), 2u);
    EXPECT_EQ(StandardNamesOf(ButtonNamed("5"))[0].Name, "KEY_5");
    EXPECT_TRUE(StandardNamesOf(ButtonNamed("Display")).empty());
    EXPECT_TRUE(StandardNamesOf(NoButton).empty());
}

TEST(LircBindingTest, ValuesOfTheSettingsFile) {
    // The shortest line with two such names has 1 digit of code, 1 of count, 3 blanks and 250
    // bytes of names, which makes 255 bytes, the longest line the reader passes on. One more k
    // would make it 256.
    const std::string longName(125, 'k');
    struct Case {
        std::string value;
        std::optional<LircBinding> binding;
    };
    // Spaces and tabs around and between the names are dropped, but exactly two names must remain.
    // A CR at the end is refused here, although ParseLircLine accepts one. The s suffix keeps the
    // NUL in the last two values; without it the last would end as "KEY_OK r", which is valid.
    const Case cases[] = {
        {"KEY_VOLUMEUP myremote", LircBinding{"KEY_VOLUMEUP", "myremote"}},
        {"KEY_OK *", LircBinding{"KEY_OK", "*"}},
        {"  KEY_OK \t *\t", LircBinding{"KEY_OK", "*"}},
        {"KEY_UP_UP r", LircBinding{"KEY_UP_UP", "r"}},
        {longName + " " + longName, LircBinding{longName, longName}},  // 250 bytes of names: fits a line
        {longName + "k " + longName, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"KEY_OK", std::nullopt},
        {"KEY_OK ", std::nullopt},
        {"KEY_OK my remote", std::nullopt},
        {"KEY_OK\xa0r", std::nullopt},
        {"KEY_\xc3\xa4 r", std::nullopt},
        {"KEY_OK r\r", std::nullopt},
        {"KEY_OK\0 r"s, std::nullopt},
        {"KEY_OK r\0"s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<LircBinding> binding = ParseLircBinding(c.value);
        EXPECT_EQ(binding, c.binding);
        if (!binding) continue;
        EXPECT_EQ(binding->AnyRemote(), binding->Remote == "*");
        // Compares bindings and not texts, because extra blanks in a value aren't written back.
        EXPECT_EQ(ParseLircBinding(FormatLircBinding(*binding)), binding);
    }
    EXPECT_EQ(FormatLircBinding({"KEY_OK", "*"}), "KEY_OK *");
}

// What Resolve must give for one key name and remote; an empty match means that no button is
// driven.
struct ResolveCase {
    std::string_view button, remote;
    LircMatch match;
};

TEST(LircBindingsTest, BindingsBeforeStandardNames) {
    LircBindings bindings;
    bindings.Set(5, LircBinding{"KEY_OK", "*"});
    bindings.Set(7, LircBinding{"KEY_OK", "tv"});       // its own remote before any remote
    bindings.Set(9, LircBinding{"KEY_OK", "*"});        // the lower index has it
    bindings.Set(3, LircBinding{"KEY_VOLUMEUP", "tv"}); // over the standard name, only for tv
    bindings.Set(4, LircBinding{"KEY_GO", "tv"});
    bindings.Set(6, LircBinding{"KEY_GO", "tv"});
    bindings.Set(2, LircBinding{"key_ok", "*"});
    bindings.Set(ButtonCount, LircBinding{"KEY_BAD", "*"});  // no such button: ignored
    bindings.Set(NoButton, LircBinding{"KEY_BAD", "*"});
    // KEY_OK from tv gives 7, although 5 is the lower index, because 7 names that remote. From dvd
    // only 5 and 9 fit, and the lower wins. KEY_VOLUMEUP from dvd fits no binding and falls back
    // to the standard name's button 27. Case counts in both names: key_ok is a key of its own, and
    // TV doesn't fit a binding for tv.
    const ResolveCase cases[] = {
        {"KEY_OK", "tv", {7, LircMatchKind::Binding}},
        {"KEY_OK", "dvd", {5, LircMatchKind::Binding}},
        {"KEY_OK", "*", {5, LircMatchKind::Binding}},
        {"key_ok", "tv", {2, LircMatchKind::Binding}},
        {"KEY_VOLUMEUP", "tv", {3, LircMatchKind::Binding}},
        {"KEY_VOLUMEUP", "dvd", {27, LircMatchKind::StandardName}},
        {"KEY_GO", "tv", {4, LircMatchKind::Binding}},
        {"KEY_GO", "TV", {}},
        {"KEY_BAD", "tv", {}},
        {"KEY_NUMERIC_0", "any", {12, LircMatchKind::StandardName}},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(bindings.Resolve(c.button, c.remote), c.match) << c.button << " " << c.remote;
    // Reading at an index past the last button gives an empty binding, in line with the ignored
    // Set above.
    EXPECT_FALSE(bindings[ButtonCount]);
    EXPECT_FALSE(bindings.Empty());
    EXPECT_TRUE(LircBindings{}.Empty());
}

TEST(LircBindingsTest, ALearnedKeyMoves) {
    LircBindings bindings;
    bindings.Set(1, LircBinding{"KEY_OK", "tv"});
    bindings.Set(2, LircBinding{"KEY_OK", "*"});
    bindings.Set(3, LircBinding{"KEY_OK", "dvd"});
    bindings.Set(4, LircBinding{"KEY_GO", "tv"});

    LircBindings learnedForTv = bindings;
    // Button 1 has to lose the key: with the same key and remote it would win over button 10 by
    // its lower index. The binding for any remote stays, so vcr still reaches button 2.
    learnedForTv.Learn(10, {"KEY_OK", "tv"});
    EXPECT_FALSE(learnedForTv[1]);
    EXPECT_TRUE(learnedForTv[2] && learnedForTv[3] && learnedForTv[4]);
    EXPECT_EQ(learnedForTv.Resolve("KEY_OK", "tv").Button, 10);
    EXPECT_EQ(learnedForTv.Resolve("KEY_OK", "vcr").Button, 2);

    LircBindings learnedForAny = bindings;
    // Bindings that name a remote go before those for any, so the ones for tv and dvd must be
    // cleared as well, or these remotes would not reach button 10. KEY_GO is another key and
    // stays.
    learnedForAny.Learn(10, {"KEY_OK", "*"});
    EXPECT_FALSE(learnedForAny[1] || learnedForAny[2] || learnedForAny[3]);
    EXPECT_TRUE(learnedForAny[4]);
    for (const std::string_view remote : {"tv", "dvd", "vcr"}) EXPECT_EQ(learnedForAny.Resolve("KEY_OK", remote).Button, 10);

    LircBindings again = bindings;
    again.Learn(1, {"KEY_OK", "tv"});  // learned again onto its own button
    // Clearing the key's old place must not leave button 1 empty, and button 2 keeps the key for
    // any remote.
    EXPECT_EQ(again, bindings);
}

}  // namespace
