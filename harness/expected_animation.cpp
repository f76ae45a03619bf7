/*
 * Works out what each tick must produce from the cycle's shape alone, and captures what
 * writeTraceLine really writes, so the two can be compared as text.
 */
#include "expected_animation.h"

#include "animation.h"

#include <array>
#include <cstdio>
#include <cstdlib>

SceneState expectedStateAfterTick(long tick)
{
    const long cycle = tick / ticksPerCycle;
    const long k = tick % ticksPerCycle;
    const double spinAtStart = 95.0 * static_cast<double>(cycle);
    // k runs 0 to 37; up to approachTicks (19) the squares only approach, 0.5 a tick, and the
    // reset tick lands at k = 0 with offset 0.
    if (k <= approachTicks) {
        return {0.5 * static_cast<double>(k), 1.0, spinAtStart};
    }
    const double shrinks = static_cast<double>(k - approachTicks);
    // At tick 20, shrinks is 1: offset 10, scale 0.95, spin 5 past the cycle's start.
    return {10.0, 1.0 - 0.05 * shrinks, spinAtStart + 5.0 * shrinks};
}

std::string expectedTraceLine(long tick)
{
    static const std::array<const char*, 18> shrinking{
        "0.95", "0.9", "0.85", "0.8", "0.75", "0.7", "0.65", "0.6", "0.55",
        "0.5", "0.45", "0.4", "0.35", "0.3", "0.25", "0.2", "0.15", "0.0999998",
    };
    const long k = tick % ticksPerCycle;
    // k from 20 to 37 indexes the table at 0 to 17; every other tick, the reset included, prints
    // 1.
    return k > approachTicks ? shrinking[static_cast<size_t>(k - approachTicks - 1)] : "1";
}

std::string writtenTraceLine(float scale)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    if (stream == nullptr) {
        return {};
    }
    writeTraceLine(stream, scale);
    std::fclose(stream);
    std::string written(text, size);
    std::free(text);
    return written;
}
