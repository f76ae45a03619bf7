// Renders the frames the program shows on successive ticks, with the
// program's own tick step and drawing, in a window on a private X server,
// and writes a contact sheet of one cycle and an animated GIF of two, or
// the program's icon at the sizes desktops use.
//
//   morvane_pictures [OUTPUT_DIR]          (default: the current directory)
//   morvane_pictures --icons OUTPUT_DIR    OUTPUT_DIR/NxN/morvane.png
#include "animation.h"
#include "expected_animation.h"
#include "frame_window.h"
#include "icons.h"
#include "image.h"
#include "running_program.h"
#include "x_server.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// A smaller copy: each pixel is the mean of the frame pixels whose centres
// fall in it.
Image scaledDown(const Image& frame, int width, int height)
{
    Image small(width, height, 0);
    for (int y = 0; y < height; ++y) {
        const int top = y * frame.height / height;
        const int bottom = (y + 1) * frame.height / height;
        for (int x = 0; x < width; ++x) {
            const int left = x * frame.width / width;
            const int right = (x + 1) * frame.width / width;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int fy = top; fy < bottom; ++fy) {
                    for (int fx = left; fx < right; ++fx) {
                        sum += frame.at(fx, fy)[c];
                    }
                }
                small.at(x, y)[c] = static_cast<std::uint8_t>(sum / ((bottom - top) * (right - left)));
            }
        }
    }
    return small;
}

// The icon: the merged figure two ticks after the squares meet, turned a
// little and still large, black on the program's white, as the window shows
// it. It keeps the white tile rather than a transparent background: the
// figure is black, and on a dark panel or theme (GNOME's top bar) a black
// figure on nothing would vanish, while the tile reads at 16 pixels as the
// window in small and at 256 as a frame of it.
constexpr long iconTick = 21;

void put32(std::string& out, unsigned value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

// A Windows .ico of the PNGs already written in the folder, made by icotool:
// 32-bit bitmaps up to 64 pixels, which every Windows reads, and above that
// the PNGs as they are, as Windows keeps its large icons.
void writeWindowsIcon(const std::string& path, const std::filesystem::path& folder)
{
    std::vector<std::string> command = {"icotool", "--create", "--output=" + path};
    for (const int size : windowsIconSizes) {
        const std::string png = iconPngPath(folder, size).string();
        if (size <= 64) {
            command.insert(command.end(), {"--bit-depth=32", png});
        } else {
            command.push_back("--raw=" + png);
        }
    }
    if (!runToCompletion(command, std::chrono::seconds(60)).succeeded()) {
        throw std::runtime_error("icotool could not make " + path + " (is icoutils installed?)");
    }
}

// The value of an X11 window's _NET_WM_ICON property: for each size its
// width and height, then its pixels as ARGB, each a 32-bit little-endian
// number, one image after another.
void writeX11Icon(const std::string& path, const std::map<int, Image>& images)
{
    std::string out;
    for (const int size : x11IconSizes) {
        const Image& image = images.at(size);
        put32(out, static_cast<unsigned>(image.width));
        put32(out, static_cast<unsigned>(image.height));
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* p = image.at(x, y);
                put32(out, 0xff000000u | unsigned{p[0]} << 16 | unsigned{p[1]} << 8 | p[2]);
            }
        }
    }
    std::ofstream(path, std::ios::binary) << out;
}

// Every form of the icon, from one drawing: a PNG per size as the hicolor
// theme keeps them (and the page's favicon), morvane.ico for the Windows
// programs and net_wm_icon.bin for the X11 window.
std::vector<std::string> writeIcons(const std::filesystem::path& folder)
{
    AnimationState state = initialAnimationState;
    for (long tick = 1; tick <= iconTick; ++tick) {
        advanceAnimation(state);
    }
    const Image frame = drawFrameAndCapture(state);
    std::vector<std::string> paths;
    std::map<int, Image> images;
    for (const int size : iconSizes) {
        const std::filesystem::path png = iconPngPath(folder, size);
        std::filesystem::create_directories(png.parent_path());
        paths.push_back(png.string());
        images[size] = scaledDown(frame, size, size);
        writePng(paths.back(), images[size]);
    }
    paths.push_back((folder / "morvane.ico").string());
    writeWindowsIcon(paths.back(), folder);
    paths.push_back((folder / "net_wm_icon.bin").string());
    writeX11Icon(paths.back(), images);
    return paths;
}

// Runs one of ImageMagick's commands; throws if it fails.
void runImageMagick(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = imageMagick(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!runToCompletion(command, std::chrono::seconds(120)).succeeded()) {
        throw std::runtime_error("ImageMagick's " + program + " failed (is imagemagick installed?)");
    }
}

// Draws two cycles' frames into a folder of their own as PNGs, and has
// ImageMagick make of them a looping GIF, a tick's period a frame, and a
// contact sheet of the first cycle: thumbnails of a quarter the size
// (each pixel the mean of the 4 x 4 it stands for) in rows of eight, 8
// pixels apart, each above its tick and its scale as the trace prints it.
// The labels are in DejaVu Sans (fonts-dejavu-core): ImageMagick has no
// font of its own.
std::vector<std::string> writeAnimationPictures(const std::filesystem::path& folder)
{
    const std::filesystem::path frames = folder / "frames";
    std::filesystem::create_directories(frames);
    const std::string gifPath = (folder / "morvane.gif").string();
    const std::string sheetPath = (folder / "morvane-cycle.png").string();
    std::vector<std::string> gif = {"-delay", std::to_string(tickPeriodMilliseconds / 10), "-loop", "0"};
    std::vector<std::string> sheet = {"-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-pointsize", "10",
                                      "-filter", "Box", "-geometry", "125x125+4+4", "-tile", "8x",
                                      "-background", "#e0e0e0"};
    AnimationState state = initialAnimationState;
    for (long tick = 1; tick <= 2 * ticksPerCycle; ++tick) {
        advanceAnimation(state);
        const std::string png = (frames / ("tick-" + std::to_string(tick) + ".png")).string();
        writePng(png, drawFrameAndCapture(state));
        gif.push_back(png);
        if (tick <= ticksPerCycle) {
            std::string scale = writtenTraceLine(state.figureScale);
            scale.pop_back();  // the newline
            sheet.insert(sheet.end(), {"-label", "tick " + std::to_string(tick) + "  " + scale, png});
        }
    }
    gif.push_back(gifPath);
    sheet.push_back(sheetPath);
    runImageMagick("convert", gif);
    runImageMagick("montage", sheet);
    // montage leaves half the gap between thumbnails around the sheet.
    runImageMagick("convert", {sheetPath, "-bordercolor", "#e0e0e0", "-border", "4", "-depth", "8", sheetPath});
    std::filesystem::remove_all(frames);
    return {sheetPath, gifPath};
}

}  // namespace

int main(int argc, char** argv)
{
    const bool icons = argc > 1 && std::string(argv[1]) == "--icons";
    const int folderArgument = icons ? 2 : 1;
    const std::filesystem::path folder = argc > folderArgument ? argv[folderArgument] : ".";
    try {
        std::filesystem::create_directories(folder);
        PrivateXServer server;
        setenv("DISPLAY", server.display().c_str(), 1);
        openProgramWindow();
        for (const std::string& path : icons ? writeIcons(folder) : writeAnimationPictures(folder)) {
            std::cout << path << "\n";
        }
        // The GL libraries still talk to the server on the way out.
        server.keepUntilExit();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "morvane_pictures: " << e.what() << "\n";
        return 1;
    }
}
