// Writing and printing expanded sequences in tests:
// Steps({"_SH", Key(13), "DN_"}) is text "_SH", the Enter key, text "DN_".
#pragma once

#include <initializer_list>
#include <ostream>
#include <string_view>

#include "keys/KeyNotation.h"

using namespace telvo::keys;

inline KeyStep Key(KeyCode keyCode) { return KeyCodeStep(keyCode); }

struct StepsPiece {
    StepsPiece(const char* text) : Text(text) {}
    StepsPiece(std::string_view text) : Text(text) {}
    StepsPiece(KeyStep step) : Step(step), IsStep(true) {}
    std::string_view Text;
    KeyStep Step{};
    bool IsStep = false;
};

inline ExpandedSequence Steps(std::initializer_list<StepsPiece> pieces) {
    ExpandedSequence steps;
    for (const StepsPiece& piece : pieces) {
        if (piece.IsStep) {
            steps.push_back(piece.Step);
            continue;
        }
        for (const char character : piece.Text) steps.push_back(TextStep(static_cast<std::uint8_t>(character)));
    }
    return steps;
}

// GoogleTest prints a step as 'a' for text and <13> for a key.
inline void PrintTo(const KeyStep& step, std::ostream* out) {
    if (step.Kind == KeyStepKind::Key) {
        *out << '<' << int(step.Value) << '>';
    } else if (step.Value >= 32 && step.Value < 127) {
        *out << '\'' << char(step.Value) << '\'';
    } else {
        *out << "'\\" << int(step.Value) << '\'';
    }
}
