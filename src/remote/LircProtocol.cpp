#include "remote/LircProtocol.h"

#include <cstring>

#include "text/HexDigit.h"

namespace telvo::remote {

namespace {

// A hex number of 1 to maxDigits digits at line[pos]; pos moves past it.
bool ReadHex(std::string_view line, std::size_t& pos, std::size_t maxDigits, std::uint64_t& value) {
    const std::size_t start = pos;
    value = 0;
    for (; pos < line.size(); ++pos) {
        const int digit = text::HexDigitValue(line[pos]);
        if (digit < 0) break;
        if (pos - start == maxDigits) return false;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return pos > start;
}

// One or more blanks at line[pos].
bool SkipBlanks(std::string_view line, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < line.size() && IsLircBlank(line[pos])) ++pos;
    return pos > start;
}

// One or more name bytes at line[pos].
bool ReadName(std::string_view line, std::size_t& pos, std::string_view& name) {
    const std::size_t start = pos;
    while (pos < line.size() && IsLircNameByte(line[pos])) ++pos;
    name = line.substr(start, pos - start);
    return pos > start;
}

std::uint8_t ReleaseSuffixLength(std::string_view button) {
    // The name must be longer than the suffix, so that something is left of it. KEY_OK_EVUP ends
    // with _EVUP but not with _UP, so the order of the suffixes does not matter.
    for (const std::string_view suffix : LircReleaseSuffixes)
        if (button.size() > suffix.size() && button.ends_with(suffix)) return static_cast<std::uint8_t>(suffix.size());
    return 0;
}

}  // namespace

std::optional<LircSignal> ParseLircLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LircSignal signal;
    std::uint64_t count = 0;
    std::size_t pos = 0;
    if (!ReadHex(line, pos, 16, signal.Code) || !SkipBlanks(line, pos) || !ReadHex(line, pos, 8, count) ||
        !SkipBlanks(line, pos) || !ReadName(line, pos, signal.Button) || !SkipBlanks(line, pos) ||
        !ReadName(line, pos, signal.Remote) || pos != line.size())
        return std::nullopt;
    signal.Count = static_cast<std::uint32_t>(count);
    signal.ReleaseSuffixLength = ReleaseSuffixLength(signal.Button);
    return signal;
}

std::optional<std::string_view> LircLineReader::NextLine(std::string_view& input) {
    while (!input.empty()) {
        const auto* lf = static_cast<const char*>(std::memchr(input.data(), '\n', input.size()));
        const std::size_t partSize = lf ? static_cast<std::size_t>(lf - input.data()) : input.size();
        const std::string_view part = input.substr(0, partSize);
        input.remove_prefix(lf ? partSize + 1 : partSize);

        // The line's bytes go to the buffer unless the whole line is in this
        // read: then it is handed out where it lies.
        std::string_view line = part;
        if (buffered_ > 0 || overlong_ || !lf) {
            if (!overlong_) {
                // Capacity is 256. With 250 bytes held, a part of 7 does not fit: the held bytes
                // are dropped and overlong_ stays set over later calls until an LF comes.
                if (buffered_ + part.size() > Capacity) {
                    overlong_ = true;
                    buffered_ = 0;
                } else {
                    std::memcpy(buffer_.data() + buffered_, part.data(), part.size());
                    buffered_ += part.size();
                }
            }
            if (!lf) return std::nullopt;
            line = std::string_view(buffer_.data(), buffered_);
        }
        // The line is complete. The buffer's bytes stay readable until the
        // next call writes to it.
        bool overlong = overlong_;
        overlong_ = false;
        buffered_ = 0;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Catches what the buffer did not: a line that lay whole in the input, or 256 buffered
        // bytes without a CR.
        if (line.size() > LircMaxLineLength) overlong = true;
        if (Deliver(line, overlong)) return line;
    }
    return std::nullopt;
}

bool LircLineReader::Deliver(std::string_view line, bool overlong) {
    if (packetLines_ >= 0) {
        // After BEGIN the count is 0; the 16th line brings it to 16 and closes the packet but is
        // itself still consumed. Without this limit a lost END would silence the remote until
        // Reset.
        if ((!overlong && line == "END") || ++packetLines_ >= LircMaxPacketLines) packetLines_ = -1;
        return false;
    }
    if (overlong) return false;
    if (line == "BEGIN") {
        packetLines_ = 0;
        return false;
    }
    return true;
}

void LircLineReader::Reset() {
    buffered_ = 0;
    overlong_ = false;
    packetLines_ = -1;
}

}  // namespace telvo::remote
