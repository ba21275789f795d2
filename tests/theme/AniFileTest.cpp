// Animated cursors as steps of whole cursor files: per-step times both ways,
// the file's step order, and files that lie about their sizes.

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/files/FrameReader.h"
#include "image/MemoryStream.h"
#include "theme/AniFile.h"
#include "theme/ThemeFiles.h"
#include "theme/ThemeFixtures.h"
#include "theme/WindowsScheme.h"

namespace vex {
namespace {

// A jiffy is a sixtieth of a second, so JiffiesToMs rounds j * 1000 / 60 to the nearest: 1 gives
// 16.67, read as 17, and 61 gives 1016.67, read as 1017. MsToJiffies goes back, and every count
// from 1 to 6000 must survive the round trip.
TEST(AniTiming, JiffiesBecomeRoundedMillisecondsNeverZero)
{
    const struct {
        uint32_t jiffies, ms;
    } cases[] = {{1, 17}, {2, 33}, {3, 50}, {4, 67}, {5, 83}, {6, 100}, {10, 167}, {30, 500}, {60, 1000}, {61, 1017}};
    for (const auto& c : cases) {
        EXPECT_EQ(JiffiesToMs(c.jiffies), c.ms) << "jiffies " << c.jiffies;
        EXPECT_EQ(MsToJiffies(c.ms), c.jiffies) << "ms " << c.ms;
    }
    for (uint32_t j = 1; j <= 6000; ++j) ASSERT_EQ(MsToJiffies(JiffiesToMs(j)), j) << "jiffies " << j;
    // Milliseconds that fall between jiffies go to the nearest, at least one.
    const struct {
        uint32_t ms, jiffies;
    } between[] = {{0, 1}, {1, 1}, {8, 1}, {9, 1}, {25, 2}, {75, 5}, {99, 6}, {1001, 60}};
    // 25 ms is 1.5 jiffies and goes up to 2, and 75 ms is 4.5 and goes to 5; 0 and 8 ms would
    // round to 0 and are raised to 1.
    for (const auto& c : between) EXPECT_EQ(MsToJiffies(c.ms), c.jiffies) << "ms " << c.ms;
}

// Writes a one-step Windows cursor holding one image per size, each s pixels square with hotspot
// (s / 4, s / 3), and returns the file's bytes; seed varies the pattern so each step's icon
// differs. EXPECT_TRUE is used because the ASSERT macros only work in functions returning void.
std::vector<uint8_t> CursorBytes(uint32_t seed, std::vector<uint32_t> sizes)
{
    ThemeCursor cursor;
    cursor.steps.emplace_back();
    for (uint32_t s : sizes) cursor.steps[0].images.push_back(test::PatternImage(s, s, s, s / 4, s / 3, seed));
    test::TempFolder folder;
    std::string error;
    EXPECT_TRUE(WriteWindowsCursor(folder / "one.cur", cursor, error)) << error;
    const std::string text = test::ReadText(folder / "one.cur");
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Four steps with unequal times, each a cursor with 32 and 48 pixel images, are serialized and
// parsed back: times and icon bytes must match exactly.
TEST(AniFile, StepsKeepTheirOwnTimesAndEverySize)
{
    const std::vector<uint32_t> jiffies{1, 3, 12, 2};
    std::vector<std::vector<uint8_t>> icons;
    for (uint32_t k = 0; k < jiffies.size(); ++k) icons.push_back(CursorBytes(k, {32, 48}));
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(SerializeAniSteps(icons, jiffies, bytes, error)) << error;

    AniSteps steps;
    ASSERT_TRUE(ParseAniSteps(bytes.data(), bytes.size(), steps, error)) << error;
    EXPECT_EQ(steps.stepJiffies, jiffies);
    EXPECT_EQ(steps.icons, icons);

    // The image core's animated cursor reader sees the same steps and rates.
    MemoryStream stream(bytes.data(), bytes.size());
    FrameList list;
    // ReadFrames gives one frame per step, with its delay still in jiffies.
    ASSERT_TRUE(ReadFrames(stream, TypeAni, list)) << list.error;
    ASSERT_EQ(list.frames.size(), jiffies.size());
    for (size_t k = 0; k < jiffies.size(); ++k) EXPECT_EQ(list.frames[k].GetFrameDelay(), jiffies[k]) << "step " << k;

    // Read as a theme cursor: every step has both sizes and its time in ms.
    test::TempFolder folder;
    // Read as a theme cursor the times are in milliseconds; the 48-pixel image of step k has
    // hotspot 12, 16 (48 / 4, 48 / 3) and seed k's pixels, which shows the steps stayed in order.
    ASSERT_TRUE(WriteThemeFile(folder / "a.ani", bytes.data(), bytes.size(), error)) << error;
    const ThemeCursor cursor = test::ReadBack(folder / "a.ani");
    ASSERT_EQ(cursor.steps.size(), jiffies.size());
    for (size_t k = 0; k < jiffies.size(); ++k) {
        EXPECT_EQ(cursor.steps[k].delayMs, JiffiesToMs(jiffies[k]));
        ASSERT_EQ(cursor.steps[k].images.size(), 2u);
        EXPECT_EQ(cursor.steps[k].images[1].nominalSize, 48u);
        EXPECT_EQ(cursor.steps[k].images[1].xhot, 12u);
        EXPECT_EQ(cursor.steps[k].images[1].yhot, 16u);
        EXPECT_EQ(cursor.steps[k].images[1].pixels, test::PatternImage(48, 48, 48, 12, 16, uint32_t(k)).pixels);
    }
}

// A hand-made RIFF: anih (steps, rate), optional rate and seq chunks, icons.
std::vector<uint8_t> Riff(uint32_t steps, uint32_t headerRate, const std::vector<uint32_t>& rates,
                          const std::vector<uint32_t>& seq, const std::vector<std::vector<uint8_t>>& icons)
{
    // The body starts with ACON and is later wrapped in RIFF plus a size counting everything after
    // those first 8 bytes. The anih chunk holds nine little-endian 32-bit words: its own size 36,
    // the icon count, the step count, four zeros, the default rate and a flags word of 1, or 3
    // when a seq chunk follows. Icons go in a LIST of type fram.
    std::vector<uint8_t> body;
    auto tag = [&](const char* t) { body.insert(body.end(), t, t + 4); };
    tag("ACON");
    tag("anih");
    AppendLe32(body, 36);
    for (uint32_t v : {36u, uint32_t(icons.size()), steps, 0u, 0u, 0u, 0u, headerRate, seq.empty() ? 1u : 3u})
        AppendLe32(body, v);
    if (!rates.empty()) {
        tag("rate");
        AppendLe32(body, uint32_t(4 * rates.size()));
        for (uint32_t r : rates) AppendLe32(body, r);
    }
    if (!seq.empty()) {
        tag("seq ");
        AppendLe32(body, uint32_t(4 * seq.size()));
        for (uint32_t s : seq) AppendLe32(body, s);
    }
    std::vector<uint8_t> list;
    list.insert(list.end(), {'f', 'r', 'a', 'm'});
    for (const auto& icon : icons) {
        list.insert(list.end(), {'i', 'c', 'o', 'n'});
        AppendLe32(list, uint32_t(icon.size()));
        list.insert(list.end(), icon.begin(), icon.end());
        // RIFF chunks start on even offsets, so an odd-sized icon gets a pad byte that its size
        // field does not count.
        if (icon.size() & 1) list.push_back(0);
    }
    tag("LIST");
    AppendLe32(body, uint32_t(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    AppendLe32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A step's jiffies come from its rate entry when that is present and non-zero, else from the
// header rate, and with both zero the result is 10. seq {1, 0, 1, 1} picks icons 1, 0, 1, 1, and a
// rate list shorter than the steps leaves the rest on the header rate, so {3} with rate 6 gives 3,
// 6, 6.
TEST(AniFile, SequenceAndZeroRatesFollowTheHeader)
{
    const std::vector<std::vector<uint8_t>> icons{CursorBytes(0, {32}), CursorBytes(1, {32})};
    const struct {
        const char* what;
        uint32_t steps, headerRate;
        std::vector<uint32_t> rates, seq;
        std::vector<uint32_t> wantIcon, wantJiffies;
    } cases[] = {
        {"header rate for every step", 2, 7, {}, {}, {0, 1}, {7, 7}},
        {"rates per step", 2, 7, {2, 9}, {}, {0, 1}, {2, 9}},
        {"a zero rate takes the header's", 2, 7, {0, 9}, {}, {0, 1}, {7, 9}},
        {"a zero header rate takes ten jiffies", 2, 0, {0, 4}, {}, {0, 1}, {10, 4}},
        {"seq repeats icons", 4, 5, {1, 2, 3, 4}, {1, 0, 1, 1}, {1, 0, 1, 1}, {1, 2, 3, 4}},
        {"short rate list: the rest take the header's", 3, 6, {3}, {0, 1, 0}, {0, 1, 0}, {3, 6, 6}},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = Riff(c.steps, c.headerRate, c.rates, c.seq, icons);
        AniSteps steps;
        std::string error;
        ASSERT_TRUE(ParseAniSteps(bytes.data(), bytes.size(), steps, error)) << c.what << ": " << error;
        EXPECT_EQ(steps.stepIcon, c.wantIcon) << c.what;
        EXPECT_EQ(steps.stepJiffies, c.wantJiffies) << c.what;
    }
}

TEST(AniFile, HostileFilesAreRefusedWithAReason)
{
    const std::vector<std::vector<uint8_t>> icons{CursorBytes(0, {16})};
    std::vector<uint8_t> good = Riff(1, 5, {}, {}, icons);
    std::vector<uint8_t> hugeChunk = good;
    // Offset 16 is past "RIFF", its size, "ACON" and "anih", so it is the anih size field;
    // 0xFFFFFFF0 claims far more than the file holds.
    StoreLe32(hugeChunk.data() + 16, 0xFFFFFFF0); // the anih chunk's size
    std::vector<uint8_t> manySteps = Riff(0x7FFFFFFF, 5, {}, {}, icons);
    // A RIFF whose size of 4 covers only the ACON tag, with no anih chunk after it.
    std::vector<uint8_t> noHeader{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'C', 'O', 'N'}},
        {"truncated in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"chunk larger than the file", hugeChunk},
        {"more steps than the file could hold", manySteps},
        {"sequence names a missing icon", Riff(2, 5, {}, {0, 3}, icons)},
        {"steps without icons", Riff(2, 5, {}, {}, {})},
        {"no header", noHeader},
    };
    // Every case must be refused and must leave a reason in error.
    for (const auto& c : cases) {
        AniSteps steps;
        std::string error;
        EXPECT_FALSE(ParseAniSteps(c.bytes.data(), c.bytes.size(), steps, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

} // namespace
} // namespace vex
