// A receiver: something that hears a remote and turns what it hears into
// button presses, with a hold state of its own (the card's poll, a LIRC
// server). The engine holds its receivers and hands their presses to the one
// dispatch; each reports its state for the tray tip and the Receiver window.
// A receiver with bindings of its own (keys learned and forgotten in the
// Receiver window) offers them as a LearnableReceiver.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "remote/LircBindings.h"

namespace telvo::remote {

class LearnableReceiver;

class Receiver {
public:
    virtual ~Receiver() = default;
    // Its line in the Receiver window ("Card's receiver: found").
    virtual std::string StateLine() const = 0;
    // What the tray tip says of it after the program's name, empty for
    // nothing worth a word.
    virtual std::string TipText() const = 0;
    // Its bindings, or none for a receiver without.
    virtual LearnableReceiver* Learnable() { return nullptr; }
};

// A key as its receiver names it: a button name and the remote it came from.
struct LearnedKey {
    std::string Button;
    std::string Remote;
    friend bool operator==(const LearnedKey&, const LearnedKey&) = default;
};

class LearnableReceiver {
public:
    // What a learning tells: the key came (called after the read that
    // brought it, before its presses), or no key can come any more.
    struct LearningEvents {
        std::function<void(const LearnedKey&)> Learned;
        std::function<void()> Lost;
    };

    virtual const LircBindings& Bindings() const = 0;
    // New bindings, in force at once (a hold in progress follows them).
    virtual void SetBindings(LircBindings bindings) = 0;
    // Whether a key can be heard now, and if not, why (the line under Learn).
    virtual bool CanLearn() const = 0;
    virtual std::string WhyNotLearn() const = 0;
    // The next key heard is learned instead of pressed, and its whole hold
    // presses nothing. Refused (false) while CanLearn is false.
    virtual bool StartLearning(LearningEvents events) = 0;
    // Stops waiting for a key; nothing is told.
    virtual void CancelLearning() = 0;
    virtual bool Learning() const = 0;
    // The remote the last key of this button name came from, empty when none
    // is known.
    virtual std::string LastRemoteOf(const std::string& button) const = 0;

protected:
    ~LearnableReceiver() = default;
};

}  // namespace telvo::remote
