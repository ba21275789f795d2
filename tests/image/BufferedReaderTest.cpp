// Reading through a buffer gives what reading the stream itself gives: the
// same bytes, counts, seeks (within the buffer, past it, past the end,
// before the start) and positions, and the stream is left where the reader
// stood.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/BufferedReader.h"
#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/FileStream.h"

namespace vex {
namespace {

// The generator is a linear congruential one that wraps modulo 2^32 through unsigned arithmetic.
// Next returns the top 24 bits of the state, since an LCG's low bits repeat with short periods. A
// fixed seed replays the same steps, so a failing step number can be reproduced.
struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
};

// The same random operations on a stream and on a reader over a twin of it.
void Compare(ByteStream& direct, ByteStream& twin, size_t capacity, size_t size, uint32_t seed)
{
    Lcg rng{seed};
    {
        // The reader lives in its own scope so that it is destroyed before twin's position is
        // checked. The reader has to leave the stream where the reader stood.
        BufferedReader reader(&twin, capacity);
        for (int step = 0; step < 400; ++step) {
            const std::string at = "step " + std::to_string(step) + ", capacity " + std::to_string(capacity);
            switch (rng.Next() % 4) {
            case 0: ASSERT_EQ(reader.GetC(), direct.GetC()) << at; break;
            case 1: {
                // Three draws in four give a length below 40. The fourth allows up to 3 * capacity
                // + 4 bytes, 52 for a capacity of 16, so some reads span several buffer fills.
                const size_t n = rng.Next() % (rng.Next() % 4 ? 40 : 3 * capacity + 5);
                // Both buffers are one byte longer than the read and prefilled with 0xEE, so a
                // byte written past n shows up as a difference.
                std::vector<uint8_t> a(n + 1, 0xEE), b(n + 1, 0xEE);
                ASSERT_EQ(reader.Read(a.data(), n), direct.Read(b.data(), 1, n)) << at;
                ASSERT_EQ(a, b) << at;
                break;
            }
            case 2: {
                const int origin = static_cast<int>(rng.Next() % 3);
                // From the start, offsets run from -5 to size + 14. From the other origins they
                // start at -size / 2, which for a size of 300 gives -150 to 169. Seeks before the
                // start and past the end are both drawn.
                const int64_t offset = static_cast<int64_t>(rng.Next() % (size + 20)) - (origin == 0 ? 5 : static_cast<int64_t>(size / 2));
                ASSERT_EQ(reader.Seek(offset, origin), direct.Seek(offset, origin)) << at << ", seek " << offset << " from " << origin;
                break;
            }
            default: ASSERT_EQ(reader.Tell(), direct.Tell()) << at;
            }
            ASSERT_EQ(reader.Size(), direct.Size()) << at;
        }
        ASSERT_EQ(reader.Tell(), direct.Tell());
    }
    EXPECT_EQ(twin.Tell(), direct.Tell()) << "have the stream left at " << twin.Tell() << ", want " << direct.Tell();
    EXPECT_EQ(twin.GetC(), direct.GetC());
}

TEST(BufferedReader, ActsAsTheStreamItReads)
{
    // The sizes include empty and one-byte streams. The largest, 5000, exceeds every capacity
    // tried.
    for (size_t size : {size_t{0}, size_t{1}, size_t{15}, size_t{300}, size_t{5000}}) {
        std::vector<uint8_t> bytes(size);
        Lcg rng{static_cast<uint32_t>(size)};
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng.Next());
        const std::string path = test::MakeTempDir("buffered-reader") + "/bytes";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        for (size_t capacity : {size_t{16}, size_t{64}, size_t{4096}}) {
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                MemoryStream direct(bytes.data(), bytes.size()), twin(bytes.data(), bytes.size());
                Compare(direct, twin, capacity, size, seed);
                FileStream fileDirect(path.c_str(), "rb"), fileTwin(path.c_str(), "rb");
                // Adding 100 to the seed makes the file pass draw a different sequence from the
                // memory pass.
                Compare(fileDirect, fileTwin, capacity, size, seed + 100);
            }
        }
    }
}

TEST(BufferedReader, StartsWhereTheStreamStandsAndPeeksWhatItBuffered)
{
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MemoryStream stream(bytes.data(), bytes.size());
    ASSERT_TRUE(stream.Seek(3, 0));
    {
        BufferedReader reader(&stream, 16);
        EXPECT_EQ(reader.Tell(), 3);
        EXPECT_EQ(reader.Buffered(), 0u);
        // The first GetC fills the buffer with the 7 bytes after position 3, returns the byte 4
        // and leaves 6 bytes buffered.
        EXPECT_EQ(reader.GetC(), 4);
        ASSERT_EQ(reader.Buffered(), 6u);
        EXPECT_EQ(reader.Peek()[0], 5);
        reader.Advance(2);
        EXPECT_EQ(reader.GetC(), 7);
        // Advance(2) skipped the bytes 5 and 6. This Advance stops at the end of the buffer, which
        // is position 10 and the end of the data, so the next GetC gives -1.
        reader.Advance(100); // no further than what is buffered
        EXPECT_EQ(reader.Tell(), 10);
        EXPECT_EQ(reader.GetC(), -1);
        // Seeking -8 from the end lands on position 2, whose byte is 3. The reader then stands at
        // position 3, which is where the stream must be left once the reader is gone.
        EXPECT_TRUE(reader.Seek(-8, 2));
        EXPECT_EQ(reader.GetC(), 3);
    }
    EXPECT_EQ(stream.Tell(), 3);
}

} // namespace
} // namespace vex
