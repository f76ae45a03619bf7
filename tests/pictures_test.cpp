// The picture tool: its frames are the program's, tick by tick.
#include <gtest/gtest.h>

#include "animation.h"
#include "icons.h"
#include "image.h"
#include "reference_frame.h"
#include "running_program.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

// The animation as a person's viewer plays it: its frames as ImageMagick
// decodes them, each whole as shown; each frame's delay; and how often it
// plays: the NETSCAPE2.0 block's loop count, 0 for ever, none (no block)
// once. ImageMagick 6 says 0 iterations for a GIF without the block too.
struct Animation {
    std::vector<Image> frames;
    std::vector<int> delays;  // hundredths of a second
    std::optional<int> loopCount;
};

Animation played(const std::filesystem::path& gif, const std::filesystem::path& scratch)
{
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    const auto run = [](const std::string& program, const std::vector<std::string>& arguments) {
        std::vector<std::string> command = imageMagick(program);
        command.insert(command.end(), arguments.begin(), arguments.end());
        const CompletedRun run = runToCompletion(command, Milliseconds(60000));
        EXPECT_TRUE(run.succeeded()) << program << " failed on " << arguments.back();
        return run.lines;
    };
    Animation animation;
    for (const std::string& delay : run("identify", {"-format", "%T\n", gif.string()})) {
        animation.delays.push_back(std::stoi(delay));
    }
    run("convert", {gif.string(), "-coalesce", (scratch / "frame-%d.png").string()});
    for (size_t i = 0; i < animation.delays.size(); ++i) {
        animation.frames.push_back(readPng((scratch / ("frame-" + std::to_string(i) + ".png")).string()));
    }
    std::ifstream in(gif, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    const size_t block = bytes.find("NETSCAPE2.0\x03\x01");
    if (block != std::string::npos && block + 15 <= bytes.size()) {
        animation.loopCount = static_cast<unsigned char>(bytes[block + 13]) |
                              static_cast<unsigned char>(bytes[block + 14]) << 8;
    }
    return animation;
}

// The pictures the tool draws, and those the README shows, which are the
// same (scripts/pictures docs draws them again).
class Pictures : public ::testing::TestWithParam<std::string> {
protected:
    // Drawn by the test Pictures.Drawn (tests/CMakeLists.txt).
    static std::filesystem::path drawn() { return std::filesystem::path(MORVANE_TEST_ARTIFACTS) / "pictures-test"; }
    static std::filesystem::path folder() { return GetParam() == "readme" ? MORVANE_DOCS : drawn(); }
};

TEST_P(Pictures, AnimatedGifPlaysTwoCyclesForEverAtFiftyMillisecondsAFrame)
{
    const Animation gif = played(folder() / "morvane.gif", drawn() / ("played-" + GetParam()));
    EXPECT_EQ(gif.loopCount, 0) << "a viewer plays it for ever only with a loop count of 0";
    ASSERT_EQ(gif.frames.size(), 2u * ticksPerCycle);
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        const long tick = static_cast<long>(i) + 1;
        SCOPED_TRACE("tick " + std::to_string(tick));
        EXPECT_EQ(gif.delays[i] * 10, tickPeriodMilliseconds);
        const ExpectedFrame expected = referenceFrame(expectedStateAfterTick(tick));
        const long mismatches = countMismatches(gif.frames[i], expected);
        EXPECT_EQ(mismatches, 0) << saveMismatch(GetParam() + "-gif-tick-" + std::to_string(tick), gif.frames[i],
                                                 expected);
    }
    if (GetParam() == "readme") {
        const Animation now = played(drawn() / "morvane.gif", drawn() / "played-now");
        for (size_t i = 0; i < gif.frames.size(); ++i) {
            EXPECT_EQ(gif.frames[i].rgb, now.frames[i].rgb) << "frame " << i << " is not the one the tool draws";
        }
    }
}

// Thumbnails a quarter the frame's size, in rows of eight 8 pixels apart,
// each above its label, whose height is the font's.
TEST_P(Pictures, ContactSheetShowsOneCycleInRowsOfEight)
{
    const Image sheet = readPng((folder() / "morvane-cycle.png").string());
    const int rows = (ticksPerCycle + 7) / 8;
    const int rowHeight = (sheet.height - 8) / rows;
    ASSERT_EQ(sheet.width, 8 + 8 * (125 + 8));
    ASSERT_GT(rowHeight, 125 + 8);
    for (int i = 0; i < ticksPerCycle; ++i) {
        // Pixels whose 4 x 4 block of the frame is all white or all black
        // but which are not.
        const ExpectedFrame expected = referenceFrame(expectedStateAfterTick(i + 1));
        long mismatches = 0;
        for (int y = 0; y < 125; ++y) {
            for (int x = 0; x < 125; ++x) {
                std::set<Expect> block;
                for (int d = 0; d < 16; ++d) {
                    block.insert(expected.at(4 * x + d % 4, 4 * y + d / 4));
                }
                const int shown = sheet.at(8 + i % 8 * 133 + x, 8 + i / 8 * rowHeight + y)[0];
                mismatches += block.size() == 1 && *block.begin() != Expect::Either &&
                              shown != (*block.begin() == Expect::White ? 255 : 0);
            }
        }
        EXPECT_EQ(mismatches, 0) << "thumbnail of tick " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(, Pictures, ::testing::Values("drawn", "readme"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The icons kept in the repository in every form (PNGs, the page's favicon
// among them, the Windows icon and the X11 window's) are the ones the tool
// draws now, byte for byte; and every picture in every form the tool draws
// is its drawing at that size, alpha included: opaque, as a transparent
// corner or background would show whatever lies behind the icon.
TEST(Icons, InTheRepositoryAreTheOnesTheToolDrawsOpaqueInEveryForm)
{
    const std::filesystem::path folder = std::filesystem::path(MORVANE_TEST_ARTIFACTS) / "icons-test";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(runToCompletion({MORVANE_PICTURES, "--icons", folder.string()}, Milliseconds(60000)).succeeded())
        << "morvane_pictures --icons failed";
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int compared = 0;
    for (const auto& kept : std::filesystem::recursive_directory_iterator(MORVANE_ICONS)) {
        if (kept.is_regular_file()) {
            const std::filesystem::path drawn = folder / std::filesystem::relative(kept.path(), MORVANE_ICONS);
            EXPECT_TRUE(bytes(drawn) == bytes(kept.path()))
                << kept.path() << " (scripts/pictures --icons draws them again)";
            ++compared;
        }
    }
    // The PNGs, the Windows icon and the X11 window's.
    EXPECT_EQ(compared, static_cast<int>(iconSizes.size()) + 2);

    // Each form's pictures by size, as a desktop reads them: the PNGs; the
    // .ico as icotool takes it apart; _NET_WM_ICON's 32-bit numbers.
    const auto pngs = [&](const std::vector<std::filesystem::path>& paths) {
        std::map<int, IconPixels> icons;
        for (const auto& path : paths) {
            const IconPixels icon = readIconPng(path);
            icons[icon.size] = icon;
        }
        return icons;
    };
    std::vector<std::filesystem::path> themePngs;
    std::map<int, IconPixels> expected;
    for (const int size : iconSizes) {
        themePngs.push_back(iconPngPath(folder, size));
        expected[size] = opaqueIcon(readPng(themePngs.back().string()));
    }
    const std::filesystem::path icoPictures = folder / "ico";
    std::filesystem::create_directories(icoPictures);
    const std::string ico = (folder / "morvane.ico").string();
    ASSERT_TRUE(runToCompletion({"icotool", "--extract", "--output=" + icoPictures.string(), ico}, Milliseconds(60000))
                    .succeeded())
        << "icotool cannot take morvane.ico apart";
    std::vector<std::filesystem::path> icoPngs;
    for (const auto& picture : std::filesystem::directory_iterator(icoPictures)) {
        icoPngs.push_back(picture.path());
    }
    const std::string netWmIcon = bytes(folder / "net_wm_icon.bin");
    std::vector<unsigned long> items;
    for (size_t i = 0; i + 3 < netWmIcon.size(); i += 4) {
        items.push_back(0);
        for (int b = 3; b >= 0; --b) {
            items.back() = items.back() << 8 | static_cast<unsigned char>(netWmIcon[i + b]);
        }
    }
    const struct {
        const char* form;
        std::map<int, IconPixels> icons;
        std::vector<int> sizes;
    } forms[] = {
        {"the PNGs", pngs(themePngs), {iconSizes.begin(), iconSizes.end()}},
        {"morvane.ico", pngs(icoPngs), {windowsIconSizes.begin(), windowsIconSizes.end()}},
        {"net_wm_icon.bin", netWmIconPictures(items), {x11IconSizes.begin(), x11IconSizes.end()}},
    };
    for (const auto& form : forms) {
        std::vector<int> sizes;
        for (const auto& [size, icon] : form.icons) {
            sizes.push_back(size);
            EXPECT_TRUE(icon == expected.at(size)) << "the " << size << " pixel picture in " << form.form
                                                   << " is not the drawing, opaque";
        }
        EXPECT_EQ(sizes, form.sizes) << "the sizes in " << form.form;
    }
}

}  // namespace
