// The canvas copies and the trace of one of the page's runs in a browser,
// as tests/page_test.cjs wrote them to the folder MORVANE_PAGE_FRAMES (its
// header says how), against the program's own: the trace one unbroken run
// from its first line, and each copy the frame of the tick whose line was
// the last printed when that frame was begun.
#include <gtest/gtest.h>

#include "animation.h"
#include "image.h"
#include "program_checks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(PageFrames, AreTheProgramsFramesOfTheTicksPrinted)
{
    const char* const named = std::getenv("MORVANE_PAGE_FRAMES");
    ASSERT_NE(named, nullptr) << "MORVANE_PAGE_FRAMES names no folder";
    const std::filesystem::path folder = named;
    // Whatever happened on the way, the lines are one unbroken run of the
    // trace from its first line, a cycle at least.
    std::ifstream traceFile(folder / "trace.txt");
    std::vector<std::string> trace;
    for (std::string line; std::getline(traceFile, line);) {
        trace.push_back(line);
    }
    expectTraceFromTheStart(trace);
    EXPECT_GE(trace.size(), static_cast<size_t>(ticksPerCycle));

    // However far drawing trails the trace on a busy machine. A blank frame
    // counts where that tick's is blank; the counts of each phase below
    // catch a page that shows nothing. A page that kept a lost context's
    // blank canvas fails the frames after its return.
    std::ifstream index(folder / "frames.txt");
    int ratio = 0;
    long restored = 0;
    ASSERT_TRUE(index >> ratio >> restored) << "no frames.txt in " << folder;
    const int viewport = windowWidth * ratio;
    std::string frame;
    long before = 0;
    long drawn = 0;
    CycleParts parts;
    int afterRestore = 0;
    while (index >> frame >> before >> drawn) {
        SCOPED_TRACE(frame);
        const Image shown = readPng((folder / frame).string());
        ASSERT_EQ(shown.width, viewport);
        ASSERT_EQ(shown.height, viewport);
        const std::string name = folder.filename().string() + "-" + frame;
        const long tick = expectFrameOfTicks(shown, drawn, drawn, Blank::Counts, name, viewport);
        if (tick >= 0) {
            parts.add(tick);
            afterRestore += restored > 0 && before > restored ? 1 : 0;
        }
    }
    expectBothPartsOfTheCycle(parts);
    if (restored > 0) {
        EXPECT_GT(afterRestore, 3) << "too few frames after the context came back";
    }
}

}  // namespace
