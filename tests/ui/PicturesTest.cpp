// The pictures kept in the executable: button pictures of two 16 x 16
// images in 16 colours whose lower-left pixel is the transparent colour, and
// the program icon in 32 x 32 and 16 x 16.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/Resources.h"

namespace {

const BITMAPINFOHEADER* BitmapHeader(int id) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (!resource) return nullptr;
    return static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, resource)));
}

}  // namespace

TEST(Pictures, ButtonPicturesHoldANormalAndAGreyedImage) {
    for (int id : {IDB_CHECK, IDB_CROSS, IDB_FLOPPY, IDB_ADDPROFILE, IDB_DELETEPROFILE, IDB_PENCIL, IDB_ABOUT}) {
        const BITMAPINFOHEADER* header = BitmapHeader(id);
        ASSERT_NE(header, nullptr) << id;
        EXPECT_EQ(header->biWidth, 32) << id;
        EXPECT_EQ(header->biHeight, 16) << id;
        EXPECT_EQ(header->biBitCount, 4) << id;

        // Rows are stored bottom-up: the lower-left pixel of each image is
        // the high nibble of the first row's byte 0 and byte 8.
        const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
        const auto* bits = reinterpret_cast<const BYTE*>(palette + 16);
        const RGBQUAD normal = palette[bits[0] >> 4];
        const RGBQUAD greyed = palette[bits[8] >> 4];
        EXPECT_EQ(RGB(normal.rgbRed, normal.rgbGreen, normal.rgbBlue), RGB(0xFF, 0, 0xFF)) << id;
        EXPECT_EQ(RGB(greyed.rgbRed, greyed.rgbGreen, greyed.rgbBlue), RGB(0xFF, 0, 0xFF)) << id;
    }
}

TEST(Pictures, ProgramIconComesInTwoSizes) {
    for (int size : {32, 16}) {
        HICON icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // Both images are in the icon group, so neither size is a stretched copy.
    HRSRC group = FindResourceA(nullptr, MAKEINTRESOURCEA(IDI_PROGRAM), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const WORD*>(LockResource(LoadResource(nullptr, group)));
    EXPECT_EQ(directory[2], 2);  // idCount
}
