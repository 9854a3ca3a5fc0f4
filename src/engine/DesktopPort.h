// Port to the desktop: the caption and the program file of the foreground
// window, and the shell's program launch. The Win32 adapter uses
// GetForegroundWindow/GetWindowTextA, QueryFullProcessImageNameW and
// ShellExecuteA; tests use fakes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace telvo::engine {

// The caption buffer: a caption is read through 80 bytes, so it has at most
// 79 characters.
inline constexpr std::size_t CaptionBufferSize = 80;

class DesktopPort {
public:
    virtual ~DesktopPort() = default;

    // Reads the foreground window's caption into buffer as a zero-terminated
    // text, cut after its 79th character; the empty text when there is no
    // foreground window or it has no caption.
    virtual void ReadForegroundCaption(char (&buffer)[CaptionBufferSize]) = 0;

    // The file name (no directory) of the foreground window's program, ANSI;
    // the empty text when there is no foreground window or its program cannot
    // be read. Valid until the next call. Read once per window in front: asked
    // again for the same window and process, it answers from what it kept.
    virtual std::string_view ForegroundProgram() = 0;

    // Asks the shell to open file (the whole path, no parameters) with
    // directory as the working folder (an empty text, not none, when the path
    // has no directory part). The outcome is not reported.
    virtual void Launch(const std::string& file, const std::string& directory) = 0;
};

// The path up to and including its last "\" or ":"; the empty text when it
// has neither.
std::string_view DirectoryPart(std::string_view path);

}  // namespace telvo::engine
