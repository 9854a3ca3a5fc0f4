#include "support/WineHidParse.h"

#include <windows.h>

namespace hidtest {
namespace {

// The kernel-mode parser's structures (hidpddi.h, which MinGW does not have).
struct ColDescDebug {
    ULONG BreakOffset;
    ULONG ErrorCode;
    ULONG Args[6];
};
struct CollectionDesc {
    USHORT UsagePage;
    USHORT Usage;
    UCHAR CollectionNumber;
    UCHAR Reserved[15];
    USHORT InputLength;
    USHORT OutputLength;
    USHORT FeatureLength;
    USHORT PreparsedDataLength;
    const UCHAR* PreparsedData;
};
struct DeviceDesc {
    CollectionDesc* Collections;
    ULONG CollectionCount;
    void* ReportIds;
    ULONG ReportIdCount;
    ColDescDebug Debug;
};
using GetCollectionDescription = LONG(WINAPI*)(const UCHAR*, ULONG, int, DeviceDesc*);
using FreeCollectionDescription = void(WINAPI*)(DeviceDesc*);
constexpr int NonPagedPool = 0;

}  // namespace

std::vector<ParsedCollection> ParseWithWine(std::span<const std::uint8_t> descriptor, std::string& error) {
    std::vector<ParsedCollection> out;
    // It lives with the drivers, outside the ordinary search.
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length > MAX_PATH - 32) {
        error = "no system folder";
        return out;
    }
    lstrcatW(path, L"\\drivers\\hidparse.sys");
    HMODULE parser = LoadLibraryW(path);
    if (!parser) {
        error = "hidparse.sys did not load: " + std::to_string(GetLastError());
        return out;
    }
    const auto get = reinterpret_cast<GetCollectionDescription>(
        reinterpret_cast<void*>(GetProcAddress(parser, "HidP_GetCollectionDescription")));
    const auto release = reinterpret_cast<FreeCollectionDescription>(
        reinterpret_cast<void*>(GetProcAddress(parser, "HidP_FreeCollectionDescription")));
    if (!get || !release) {
        error = "hidparse.sys exports no HidP_GetCollectionDescription";
        return out;
    }
    DeviceDesc device{};
    const LONG status = get(descriptor.data(), static_cast<ULONG>(descriptor.size()), NonPagedPool, &device);
    if (status < 0) {
        error = "HidP_GetCollectionDescription: status " + std::to_string(static_cast<unsigned long>(status));
        return out;
    }
    for (ULONG i = 0; i < device.CollectionCount; ++i) {
        const CollectionDesc& c = device.Collections[i];
        ParsedCollection parsed;
        parsed.UsagePage = c.UsagePage;
        parsed.Usage = c.Usage;
        parsed.InputLength = c.InputLength;
        parsed.Block.assign(c.PreparsedData, c.PreparsedData + c.PreparsedDataLength);
        out.push_back(std::move(parsed));
    }
    release(&device);
    return out;
}

}  // namespace hidtest
