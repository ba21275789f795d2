#pragma once
// The LZW code streams of GIF images: a decoder that reads the data
// sub-blocks of one image, and the three encoders the writer chooses from.

#include <cstdint>
#include <vector>

#include "image/ByteStream.h"

namespace vex {

class BufferedReader;

enum class GifLzwStatus { Ok, BadCodeSize, BadCode, Truncated, Short, Cancelled };

// Reads the minimum code size byte and the data sub-blocks of one image into
// out (one index per pixel, in stream order), stopping when the `size` bytes
// of out are full. Data after the last pixel is skipped up to the block
// terminator. `escape` is polled between sub-blocks.
GifLzwStatus GifLzwDecode(BufferedReader& in, uint8_t* out, size_t size, const volatile int* escape = nullptr);

// Reads the code stream as GifLzwDecode does, storing nothing: the status
// decoding it into `size` pixels would give. Lets a reader learn that the
// data cannot fill a large frame before it allocates the frame.
GifLzwStatus GifLzwMeasure(BufferedReader& in, size_t size, const volatile int* escape = nullptr);

// The most pixels a code stream of `bytes` bytes can give. A code of w bits
// stands for a string shorter than 2^w pixels, and 2^w / w is largest at the
// widest code, 12 bits: at most 4096 pixels per 12 bits of data.
inline constexpr uint64_t GifMostPixels(uint64_t bytes)
{
    return bytes * (8 * 4096 / 12 + 1) + 4096;
}

// Skips data sub-blocks up to and including the zero-length terminator.
bool GifSkipSubBlocks(BufferedReader& in);

enum class GifCodeMode { RunLength = 0, Plain = 1, Lzw = 2 };

// Encodes the pixel indices (stream order) with the minimum code size and
// returns the data sub-blocks, without the code size byte and without the
// block terminator.
std::vector<uint8_t> GifLzwEncode(const std::vector<uint8_t>& pixels, int minCodeSize, GifCodeMode mode);

// The same, appended to out: count indices from pixels.
void GifLzwEncodeTo(const uint8_t* pixels, size_t count, int minCodeSize, GifCodeMode mode, std::vector<uint8_t>& out);

} // namespace vex
