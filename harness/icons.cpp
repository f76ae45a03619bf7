/*
 * Turns the program's icons into IconPixels so they can be compared with ==. The icons come from
 * PNG files kept per size under a folder, from pictures the tool draws (made opaque), and from a
 * window's _NET_WM_ICON value. Every IconPixels holds one 0xAARRGGBB value per pixel, row by row.
 */
#include "icons.h"

#include <png.h>

#include <stdexcept>
#include <string>

std::filesystem::path iconPngPath(const std::filesystem::path& folder, int size)
{
    const std::string side = std::to_string(size);
    return folder / (side + "x" + side) / "morvane.png";
}

Image morvaneIcon(int size)
{
    // readPng reads it as RGB, so any alpha is not kept.
    return readPng(iconPngPath(MORVANE_ICONS, size).string());
}

IconPixels readIconPng(const std::filesystem::path& path)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) {
        throw std::runtime_error("cannot read " + path.string() + ": " + reader.message);
    }
    if (reader.width != reader.height) {
        throw std::runtime_error(path.string() + " is not square");
    }
    // Asking for ARGB makes libpng give four bytes a pixel in A, R, G, B order, adding an opaque
    // alpha when the file has none. The loop packs them into 0xAARRGGBB.
    reader.format = PNG_FORMAT_ARGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(reader));
    if (png_image_finish_read(&reader, nullptr, bytes.data(), 0, nullptr) == 0) {
        throw std::runtime_error("cannot decode " + path.string() + ": " + reader.message);
    }
    IconPixels icon{static_cast<int>(reader.width), {}};
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        icon.argb.push_back(std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 |
                            std::uint32_t{bytes[i + 2]} << 8 | bytes[i + 3]);
    }
    return icon;
}

IconPixels opaqueIcon(const Image& image)
{
    IconPixels icon{image.width, {}};
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        // Each RGB triple gets alpha 0xff in the top byte.
        icon.argb.push_back(0xff000000u | std::uint32_t{image.rgb[i]} << 16 | std::uint32_t{image.rgb[i + 1]} << 8 |
                            image.rgb[i + 2]);
    }
    return icon;
}

std::map<int, IconPixels> netWmIconPictures(const std::vector<unsigned long>& items)
{
    std::map<int, IconPixels> icons;
    // Each picture is width, height, then width × height pixels. Parsing stops at the first zero,
    // non-square or truncated entry and keeps the pictures before it.
    for (size_t i = 0; i + 2 <= items.size();) {
        const unsigned long width = items[i];
        const unsigned long height = items[i + 1];
        i += 2;
        // The size is checked against what remains after the header, so a short tail is never read
        // past its end.
        if (width == 0 || width != height || width * height > items.size() - i) {
            break;
        }
        IconPixels& icon = icons[static_cast<int>(width)];
        icon.size = static_cast<int>(width);
        for (unsigned long p = 0; p < width * height; ++p) {
            icon.argb.push_back(static_cast<std::uint32_t>(items[i + p]));
        }
        i += width * height;
    }
    return icons;
}
