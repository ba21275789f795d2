#pragma once
// Frame delays between the units files count them in. Every reader keeps a
// delay in its file's unit; whatever writes it in another unit converts here.

#include <cstdint>

namespace vex {

enum class DelayUnit : uint8_t {
    None,         // the format keeps no delays
    Hundredths,   // 1/100 s (GIF)
    Sixtieths,    // 1/60 s, "jiffies" (animated cursors, and the editor's own timing)
    Milliseconds, // Xcursor files and cursor themes
};

// Ticks of a unit in one second; 0 for None.
constexpr uint32_t DelayTicksPerSecond(DelayUnit unit)
{
    switch (unit) {
    case DelayUnit::Hundredths: return 100;
    case DelayUnit::Sixtieths: return 60;
    case DelayUnit::Milliseconds: return 1000;
    case DelayUnit::None: break;
    }
    return 0;
}

// `delay` counted in `from` as a count in `to`, rounded to the nearest tick
// (halves up). A delay that is not 0 stays at least one tick, so no step of an
// animation vanishes; a count past 32 bits stays at the largest. A delay
// from or to a format without delays is kept as it is.
constexpr uint32_t ConvertDelay(uint32_t delay, DelayUnit from, DelayUnit to)
{
    const uint64_t have = DelayTicksPerSecond(from), want = DelayTicksPerSecond(to);
    if (have == 0 || want == 0 || have == want || delay == 0) return delay;
    const uint64_t ticks = (uint64_t{delay} * want + have / 2) / have;
    if (ticks == 0) return 1;
    return ticks > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ticks);
}

} // namespace vex
