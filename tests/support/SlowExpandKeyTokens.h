// A direct, slow transcription of the expansion: for each token in table
// order, find its leftmost occurrence in the working copy, replace it by its
// key step and search again from the start. Quadratic; the reference that the
// tests, the benchmark and the fuzzer compare ExpandKeyTokens against.
#pragma once

#include <algorithm>
#include <string_view>

#include "keys/KeyNotation.h"

using namespace telvo::keys;

inline ExpandedSequence SlowExpandKeyTokens(std::string_view keySequence) {
    ExpandedSequence working;
    for (const char character : keySequence) working.push_back(TextStep(static_cast<std::uint8_t>(character)));

    // A token matches text steps only: a key step already made is never part
    // of a later token.
    const auto matches = [](const KeyStep& step, char tokenCharacter) {
        return step == TextStep(static_cast<std::uint8_t>(tokenCharacter));
    };
    for (const KeyToken& token : KeyTokens) {
        for (;;) {
            const auto occurrence =
                std::search(working.begin(), working.end(), token.Name.begin(), token.Name.end(), matches);
            if (occurrence == working.end()) break;
            *occurrence = KeyCodeStep(token.Code);
            working.erase(occurrence + 1, occurrence + static_cast<std::ptrdiff_t>(token.Name.size()));
        }
    }
    return working;
}
