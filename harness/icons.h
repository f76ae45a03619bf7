#pragma once

// The program's icon, as the picture tool draws it and icons/ keeps it.
#include "image.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

// The sizes of the PNGs (the hicolor theme's sizes, the page's favicon among
// them), those a Windows icon holds, and those an X11 window carries in
// _NET_WM_ICON (window managers pick or scale from them). Constants, so
// that a check in another file never reads them before they are set.
inline constexpr std::array<int, 8> iconSizes{16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr std::array<int, 7> windowsIconSizes{16, 24, 32, 48, 64, 128, 256};
inline constexpr std::array<int, 4> x11IconSizes{16, 32, 48, 64};

// Where the PNG of a size goes in a folder of icons: NxN/morvane.png.
std::filesystem::path iconPngPath(const std::filesystem::path& folder, int size);

// The icon of a size as it is kept in icons/, in colour only.
Image morvaneIcon(int size);

// A square icon as a desktop lays it over what is behind it: each pixel
// 0xAARRGGBB, row by row, alpha included.
struct IconPixels {
    int size = 0;
    std::vector<std::uint32_t> argb;
    bool operator==(const IconPixels& other) const { return size == other.size && argb == other.argb; }
};

// A PNG with its alpha (that of a PNG without an alpha channel is opaque);
// throws if it cannot, or if the PNG is not square.
IconPixels readIconPng(const std::filesystem::path& path);

// A picture of the tool's as an icon: opaque, as the tool draws every icon
// (a white tile, not a transparent background).
IconPixels opaqueIcon(const Image& image);

// The pictures of an _NET_WM_ICON value (for each, width, height and its
// ARGB pixels), by size; square ones only, up to the first that does not fit.
std::map<int, IconPixels> netWmIconPictures(const std::vector<unsigned long>& items);
