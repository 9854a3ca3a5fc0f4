// The pictures kept in the executable: button pictures of two square images
// in 16 colours whose lower-left pixel is the transparent colour, at 16, 24
// and 32 pixels (1x, 1.5x, 2x), and the program icon in the sizes Windows asks
// for at 100 to 150 percent.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "ui/Resources.h"

namespace {

const BITMAPINFOHEADER* BitmapHeader(int id) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (!resource) return nullptr;
    return static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, resource)));
}

}  // namespace

TEST(Pictures, ButtonPicturesHoldANormalAndAGreyedImageAtEachScale) {
    const struct {
        int step;
        int size;
    } scales[] = {{0, 16}, {GLYPH_1_5X(0), 24}, {GLYPH_2X(0), 32}};
    for (const auto& scale : scales) {
        for (int picture : {IDB_CHECK, IDB_CROSS, IDB_FLOPPY, IDB_ADDPROFILE, IDB_DELETEPROFILE, IDB_PENCIL, IDB_ABOUT}) {
            const int id = picture + scale.step;
            const BITMAPINFOHEADER* header = BitmapHeader(id);
            ASSERT_NE(header, nullptr) << id;
            EXPECT_EQ(header->biWidth, 2 * scale.size) << id;
            EXPECT_EQ(header->biHeight, scale.size) << id;
            EXPECT_EQ(header->biBitCount, 4) << id;

            // Rows are stored bottom-up: the lower-left pixel of each image is
            // the high nibble of the first row's first byte and of its byte
            // in the middle.
            const auto* palette = reinterpret_cast<const RGBQUAD*>(header + 1);
            const auto* bits = reinterpret_cast<const BYTE*>(palette + 16);
            const RGBQUAD normal = palette[bits[0] >> 4];
            const RGBQUAD greyed = palette[bits[scale.size / 2] >> 4];
            EXPECT_EQ(RGB(normal.rgbRed, normal.rgbGreen, normal.rgbBlue), RGB(0xFF, 0, 0xFF)) << id;
            EXPECT_EQ(RGB(greyed.rgbRed, greyed.rgbGreen, greyed.rgbBlue), RGB(0xFF, 0, 0xFF)) << id;
        }
    }
}

TEST(Pictures, ProgramIconComesInTheSizesOfEachScale) {
    // The small icon at 100, 125 and 150 percent, the large one at 100 and
    // 150 percent.
    const int sizes[] = {16, 20, 24, 32, 48};
    for (int size : sizes) {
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
    // Every size is an image of the icon group, so none is a stretched copy.
    HRSRC group = FindResourceA(nullptr, MAKEINTRESOURCEA(IDI_PROGRAM), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, group)));
    const WORD count = *reinterpret_cast<const WORD*>(directory + 4);  // idCount
    // GRPICONDIRENTRY: 14 bytes each after the 6 of the header, the width first.
    std::vector<int> widths;
    for (WORD entry = 0; entry < count; ++entry) widths.push_back(directory[6 + 14 * entry]);
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, std::vector<int>(std::begin(sizes), std::end(sizes)));
}
