// The activity log's clock: the local time of day (GetLocalTime).
#pragma once

#include <windows.h>

#include "engine/Activity.h"

namespace telvo::win32 {

class Win32Clock final : public engine::ClockPort {
public:
    engine::ClockTime Now() override {
        SYSTEMTIME time;
        GetLocalTime(&time);
        return {static_cast<std::uint8_t>(time.wHour), static_cast<std::uint8_t>(time.wMinute),
                static_cast<std::uint8_t>(time.wSecond), time.wMilliseconds};
    }
};

}  // namespace telvo::win32
