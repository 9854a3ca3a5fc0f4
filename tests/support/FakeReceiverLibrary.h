// A receiver library that answers from a queue of readings and records every
// call, for tests of the binding and the poll.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "remote/ReceiverPort.h"

using namespace telvo::remote;

class FakeReceiverLibrary : public ReceiverLibraryPort {
public:
    struct Reading {
        std::int32_t Ready;
        std::int32_t Value;
    };

    bool Loads = true;
    ReceiverEntryPoints Exports{true, true, true, true};
    std::deque<Reading> Readings;   // ready-flag interface: one per AVER_IsRemoteDataReady
    std::deque<std::int32_t> Values; // plain interface: one per AVER_GetRemoteData
    std::vector<std::string> Calls;  // "Load avertv32.dll", "Ready", "Get", "Flag 1"

    bool LoadReceiverLibrary(const char* name) override {
        Calls.push_back(std::string("Load ") + name);
        return Loads;
    }
    ReceiverEntryPoints Resolved() const override { return Exports; }

    std::int32_t IsRemoteDataReady() override {
        Calls.push_back("Ready");
        current_ = Readings.empty() ? Reading{0, 0} : Readings.front();
        if (!Readings.empty()) Readings.pop_front();
        return current_.Ready;
    }
    std::int32_t GetRemoteData() override {
        Calls.push_back("Get");
        if (Exports.IsRemoteDataReady && Exports.SetRemoteFlag) return current_.Value;
        if (!Values.empty()) {
            last_ = Values.front();
            Values.pop_front();
        }
        return last_;
    }
    void SetRemoteFlag(std::int32_t flag) override { Calls.push_back("Flag " + std::to_string(flag)); }

private:
    Reading current_{0, 0};
    std::int32_t last_ = 0;
};
