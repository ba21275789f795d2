// The format rows and the one conversion of frame delays between units.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/CodecRegistry.h"
#include "image/FormatTable.h"
#include "image/ImageType.h"
#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/TestHelpers.h"

namespace vex {
namespace {

// Every pair of units that converts, over the same delays. The rule: to the
// nearest tick of the target unit, halves up; a delay that is not 0 stays at
// least one tick; past 32 bits the largest count.
TEST(FrameDelay, EveryPairOfUnits)
{
    static constexpr uint32_t kDelays[] = {0, 1, 2, 3, 6, 10, 60, 3000000000u, UINT32_MAX};
    struct Pair {
        DelayUnit from, to;
        uint32_t want[std::size(kDelays)];
    };
    const Pair pairs[] = {
        {DelayUnit::Hundredths, DelayUnit::Sixtieths, {0, 1, 1, 2, 4, 6, 36, 1800000000u, 2576980377u}},
        {DelayUnit::Hundredths, DelayUnit::Milliseconds, {0, 10, 20, 30, 60, 100, 600, UINT32_MAX, UINT32_MAX}},
        {DelayUnit::Sixtieths, DelayUnit::Hundredths, {0, 2, 3, 5, 10, 17, 100, UINT32_MAX, UINT32_MAX}},
        {DelayUnit::Sixtieths, DelayUnit::Milliseconds, {0, 17, 33, 50, 100, 167, 1000, UINT32_MAX, UINT32_MAX}},
        {DelayUnit::Milliseconds, DelayUnit::Hundredths, {0, 1, 1, 1, 1, 1, 6, 300000000u, 429496730u}},
        {DelayUnit::Milliseconds, DelayUnit::Sixtieths, {0, 1, 1, 1, 1, 1, 4, 180000000u, 257698038u}},
    };
    for (const Pair& p : pairs)
        for (size_t k = 0; k < std::size(kDelays); ++k)
            EXPECT_EQ(ConvertDelay(kDelays[k], p.from, p.to), p.want[k])
                << int(p.from) << " -> " << int(p.to) << " delay " << kDelays[k];
    // A unit to itself, and anything from or to a format without delays,
    // keeps the count.
    const DelayUnit units[] = {DelayUnit::None, DelayUnit::Hundredths, DelayUnit::Sixtieths, DelayUnit::Milliseconds};
    for (DelayUnit from : units)
        for (DelayUnit to : units) {
            if (from != to && from != DelayUnit::None && to != DelayUnit::None) continue;
            for (uint32_t d : kDelays) EXPECT_EQ(ConvertDelay(d, from, to), d) << int(from) << " -> " << int(to);
        }
    // Ticks of each unit in a second.
    static_assert(ConvertDelay(1, DelayUnit::Milliseconds, DelayUnit::Sixtieths) == 1, "never 0");
    static_assert(ConvertDelay(100, DelayUnit::Hundredths, DelayUnit::Sixtieths) == 60);
}

TEST(FrameDelay, UnitOfEachType)
{
    EXPECT_EQ(DelayUnitOf(TypeGif), DelayUnit::Hundredths);
    EXPECT_EQ(DelayUnitOf(TypeAni), DelayUnit::Sixtieths);
    EXPECT_EQ(DelayUnitOf(TypeXcur), DelayUnit::Milliseconds);
    EXPECT_EQ(DelayUnitOf(TypeBmp), DelayUnit::None);
    EXPECT_EQ(DelayUnitOf(TypeUnknown), DelayUnit::None);
    EXPECT_EQ(TimingUnitOf(TypeBmp), DelayUnit::Sixtieths) << "the editor times other frames in 1/60 s";
    EXPECT_EQ(TimingUnitOf(kLastImageType + 1), DelayUnit::Sixtieths);
}

Raster Step(uint32_t type, uint8_t shade, uint32_t delay)
{
    Raster img;
    img.Create(16, 16, 24, type);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) img.SetPixelColor(x, y, MakeRgb(shade, uint8_t(x * 15), uint8_t(y * 15)));
    img.SetFrameDelay(delay);
    return img;
}

std::vector<Raster*> Pointers(std::vector<Raster>& frames)
{
    std::vector<Raster*> out;
    for (Raster& f : frames) out.push_back(&f);
    return out;
}

// An animated cursor saved as GIF plays at its own speed: 6/60 s is 10/100 s,
// and back again; an Xcursor's milliseconds become whole hundredths.
TEST(FrameDelay, AnimationsSavedInAnotherFormatKeepTheirSpeed)
{
    const std::string dir = test::MakeTempDir("delay-units");
    std::vector<Raster> steps;
    steps.push_back(Step(TypeAni, 10, 6));
    steps.push_back(Step(TypeAni, 90, 3));
    steps.push_back(Step(TypeAni, 170, 30));
    std::string error;
    ASSERT_TRUE(WriteFrames(dir + "/spin.ani", TypeAni, Pointers(steps), {}, error)) << error;
    FrameList ani;
    ASSERT_TRUE(ReadFrames(dir + "/spin.ani", TypeAni, ani)) << ani.error;
    ASSERT_EQ(ani.frames.size(), 3u);
    EXPECT_EQ(ani.frames[0].GetFrameDelay(), 6u);

    std::vector<Raster*> list;
    for (Raster& f : ani.frames) list.push_back(&f);
    ASSERT_TRUE(WriteFrames(dir + "/spin.gif", TypeGif, list, {}, error)) << error;
    FrameList gif;
    ASSERT_TRUE(ReadFrames(dir + "/spin.gif", TypeGif, gif)) << gif.error;
    ASSERT_EQ(gif.frames.size(), 3u);
    const uint32_t hundredths[] = {10, 5, 50};
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(gif.frames[k].GetFrameDelay(), hundredths[k]) << "frame " << k;

    list.clear();
    for (Raster& f : gif.frames) list.push_back(&f);
    ASSERT_TRUE(WriteFrames(dir + "/again.ani", TypeAni, list, {}, error)) << error;
    FrameList back;
    ASSERT_TRUE(ReadFrames(dir + "/again.ani", TypeAni, back)) << back.error;
    ASSERT_EQ(back.frames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(back.frames[k].GetFrameDelay(), steps[k].GetFrameDelay()) << "frame " << k;

    // A single frame keeps its speed too.
    std::vector<Raster> one;
    one.push_back(Step(TypeXcur, 40, 33));
    ASSERT_TRUE(WriteFrames(dir + "/one.gif", TypeGif, Pointers(one), {}, error)) << error;
    FrameList single;
    ASSERT_TRUE(ReadFrames(dir + "/one.gif", TypeGif, single)) << single.error;
    ASSERT_EQ(single.frames.size(), 1u);
    EXPECT_EQ(single.frames[0].GetFrameDelay(), 3u) << "33 ms";
}

// The places of the rows: each taken once, none skipped, so the derived
// lists hold every row that names a place.
TEST(FormatTable, PlacesAndExtensionsAreEachTakenOnce)
{
    std::set<int> guess, filter;
    std::set<std::string> extensions;
    size_t guessed = 0, listed = 0;
    for (const FormatRow& row : kFormatRows) {
        if (row.guessPlace) {
            EXPECT_TRUE(guess.insert(row.guessPlace).second) << row.name;
            ++guessed;
        }
        if (row.filterPlace) {
            EXPECT_TRUE(filter.insert(row.filterPlace).second) << row.name;
            ++listed;
        }
        EXPECT_EQ(row.filterPlace != 0, !row.saveExtension.empty()) << row.name;
        for (const FormatExtension& e : row.extensions) {
            if (!e.name.empty()) {
                EXPECT_TRUE(extensions.insert(std::string(e.name)).second) << e.name;
            }
        }
        // Animation steps are read from whole files only: never guessed.
        if (row.reads == FrameReads::Steps) {
            EXPECT_EQ(row.guessPlace, 0) << row.name;
        }
    }
    EXPECT_EQ(guessed, std::size(kGuessOrder));
    EXPECT_EQ(listed, kFilterTypes.size());
    for (size_t k = 0; k < kGuessOrder.size(); ++k) EXPECT_EQ(FindFormat(kGuessOrder[k])->guessPlace, int(k + 1));
    for (size_t k = 0; k < kFilterTypes.size(); ++k) EXPECT_EQ(FindFormat(kFilterTypes[k])->filterPlace, int(k + 1));
    EXPECT_EQ(FindFormat(TypeUnknown), nullptr);
    EXPECT_EQ(FindFormat(kLastImageType + 1), nullptr);
}

// Types that take frame lists are those whose codecs have list writers.
TEST(FormatTable, FrameListRowsAgreeWithTheCodecs)
{
    for (uint32_t type = 1; type <= kLastImageType; ++type) {
        const CodecFactory make = FindCodec(type);
        if (!make) continue; // the metafile reader lives outside the core
        EXPECT_EQ(WritesFrameLists(type), make()->HasMultiFrameWriter()) << TypeDescription(type);
    }
}

// The formats whose frames play as an animation, and how: each keeps the
// delays it plays by; an X cursor's sizes play each on their own.
TEST(FormatTable, FramesThatPlayKeepTheirDelays)
{
    const struct {
        uint32_t type;
        FramePlay plays;
    } playing[] = {{TypeGif, FramePlay::InTurn}, {TypeAni, FramePlay::InTurn}, {TypeXcur, FramePlay::EachSize}};
    for (const auto& p : playing) EXPECT_EQ(PlayOf(p.type), p.plays) << TypeDescription(p.type);
    for (uint32_t type = 0; type <= kLastImageType + 1; ++type) {
        const bool listed =
            std::any_of(std::begin(playing), std::end(playing), [type](const auto& p) { return p.type == type; });
        if (!listed) EXPECT_EQ(PlayOf(type), FramePlay::Never) << type;
        if (PlayOf(type) != FramePlay::Never) EXPECT_NE(DelayUnitOf(type), DelayUnit::None) << type;
        // Only a GIF's frames share one screen.
        const FormatRow* row = FindFormat(type);
        EXPECT_EQ(row && row->holds.oneScreen, type == TypeGif) << type;
    }
}

} // namespace
} // namespace vex
