// The LIRC receiver on arbitrary bytes cut into arbitrary reads: no crash, no
// sanitizer report, the line buffer never above its bound, at most one press
// per line, and the same presses, last signal and learning outcome however
// the bytes are cut: the fuzzer's reads against one read of everything at
// the same time, and against the bytes cut after each LF, each line at the
// time of the read that brought its LF. The same bytes as the text of Server=
// and of a binding: what parses is formatted and parses back the same.
//
// Input: flags, repeat count, n, n read lengths, then the bytes of the server.
// Flags: 1 "Disable key-repeat", 2 learning from the start, 4 bindings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/LircAddress.h"
#include "remote/LircBindings.h"
#include "remote/LircReceiver.h"

using namespace telvo::remote;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Outcome {
    std::vector<ButtonIndex> Presses;
    std::optional<LircLastSignal> Last;
    LircLearning Learning = LircLearning::Off;
    std::optional<LircKey> Learned;

    bool operator==(const Outcome& other) const {
        const auto sameLast = [](const std::optional<LircLastSignal>& a, const std::optional<LircLastSignal>& b) {
            if (!a || !b) return a.has_value() == b.has_value();
            return a->Code == b->Code && a->Count == b->Count && a->Button == b->Button && a->Remote == b->Remote &&
                   a->Release == b->Release && a->Drives == b->Drives;
        };
        return Presses == other.Presses && sameLast(Last, other.Last) && Learning == other.Learning &&
               Learned == other.Learned;
    }
};

struct Setup {
    RepeatRule Rule;
    bool LearnFromStart = false;
    bool Bound = false;
};

// Feeds reads of the bytes, each with its time, and checks the bounds.
class Run {
public:
    explicit Run(const Setup& setup) : setup_(setup) {
        if (setup.Bound) {
            LircBindings bindings;
            bindings.Set(5, LircBinding{"KEY_OK", "*"});
            bindings.Set(27, LircBinding{"KEY_VOLUMEUP", "tv"});
            bindings.Set(3, LircBinding{"a", "*"});
            bindings.Set(4, LircBinding{"a", "b"});
            receiver_.SetBindings(bindings);
        }
        if (setup.LearnFromStart) receiver_.StartLearning();
    }

    void Read(std::string_view bytes, std::uint64_t atMs) {
        const std::size_t before = outcome_.Presses.size();
        receiver_.Receive(bytes, atMs, setup_.Rule, outcome_.Presses);
        std::size_t lineEnds = 0;
        for (const char c : bytes) lineEnds += c == '\n';
        Check(outcome_.Presses.size() - before <= lineEnds);
        for (std::size_t i = before; i < outcome_.Presses.size(); ++i) Check(outcome_.Presses[i] < ButtonCount);
        Check(receiver_.BufferedBytes() <= LircMaxLineLength + 1);
    }

    Outcome Finish() {
        outcome_.Last = receiver_.LastSignal();
        outcome_.Learning = receiver_.Learning();
        outcome_.Learned = receiver_.TakeLearnedKey();
        return std::move(outcome_);
    }

private:
    Setup setup_;
    LircReceiver receiver_;
    Outcome outcome_;
};

void CheckSettingsTexts(std::string_view text) {
    if (const std::optional<LircServerAddress> address = ParseLircServerAddress(text))
        Check(ParseLircServerAddress(FormatLircServerAddress(*address)) == address);
    if (const std::optional<LircBinding> binding = ParseLircBinding(text))
        Check(ParseLircBinding(FormatLircBinding(*binding)) == binding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckSettingsTexts(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size < 3) return 0;
    Setup setup;
    setup.Rule.DisableRepeat = (data[0] & 1) != 0;
    setup.LearnFromStart = (data[0] & 2) != 0;
    setup.Bound = (data[0] & 4) != 0;
    setup.Rule.RepeatCount = data[1] % 22;  // 0 and 21 too: held in 1..20
    const std::size_t cuts = std::min<std::size_t>(data[2], size - 3);
    const std::uint8_t* lengths = data + 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3 + cuts), size - 3 - cuts);

    // The fuzzer's reads, 20 ms to 300 ms apart; the time at which each byte
    // arrived.
    Run split(setup), splitAtOnce(setup);
    std::vector<std::uint64_t> arrival(bytes.size());
    std::uint64_t now = 1000;
    std::size_t pos = 0;
    for (std::size_t i = 0; i <= cuts; ++i) {
        const std::size_t length = i < cuts ? std::min<std::size_t>(lengths[i], bytes.size() - pos) : bytes.size() - pos;
        const std::string_view read = bytes.substr(pos, length);
        split.Read(read, now);
        splitAtOnce.Read(read, 1000);
        for (std::size_t j = pos; j < pos + length; ++j) arrival[j] = now;
        pos += length;
        now += 20 + (i < cuts ? lengths[i] % 15 : 0) * 20;
    }

    // Everything in one read.
    Run whole(setup);
    whole.Read(bytes, 1000);
    Check(splitAtOnce.Finish() == whole.Finish());

    // Each line in a read of its own, at its LF's time.
    Run byLine(setup);
    std::size_t start = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', start)) {
        byLine.Read(bytes.substr(start, lf + 1 - start), arrival[lf]);
        start = lf + 1;
    }
    byLine.Read(bytes.substr(start), now);
    Check(split.Finish() == byLine.Finish());
    return 0;
}
