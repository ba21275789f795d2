#pragma once
// A read-only copy of an image's colours for operations that read windows of
// neighbours.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "image/Raster.h"

namespace vex::proc {

// Every pixel's GetPixelColor, read once, plus the constant value that
// GetPixelColor gives outside the image. Window reads then cost an index.
class ColourPlane {
public:
    bool Load(const Raster& img)
    {
        w_ = img.GetWidth();
        h_ = img.GetHeight();
        data_.reset(new (std::nothrow) RgbQuad[static_cast<size_t>(w_ * h_)]);
        if (!data_) return false;
        if (img.GetBpp() == 24) {
            // What GetPixelColor gives inside a 24-bit image, read in bulk.
            const uint8_t fourth = img.GetTransColor().reserved;
            const uint8_t* alpha = img.AlphaGetPointer();
            for (int64_t y = 0; y < h_; ++y) {
                const uint8_t* p = img.GetBits(static_cast<uint32_t>(y));
                RgbQuad* d = data_.get() + y * w_;
                for (int64_t x = 0; x < w_; ++x, p += 3)
                    d[x] = RgbQuad{p[0], p[1], p[2], alpha ? alpha[y * w_ + x] : fourth};
            }
        } else {
            for (int64_t y = 0; y < h_; ++y)
                for (int64_t x = 0; x < w_; ++x) data_[static_cast<size_t>(y * w_ + x)] = img.GetPixelColor(x, y);
        }
        outside_ = img.GetPixelColor(-1, -1);
        return true;
    }
    RgbQuad At(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return outside_;
        return data_[static_cast<size_t>(y * w_ + x)];
    }
    const RgbQuad* Row(int64_t y) const { return data_.get() + y * w_; }
    // True when the square [lo, hiIncl] around (x, y) lies inside the image.
    bool WindowInside(int64_t x, int64_t y, int64_t lo, int64_t hiIncl) const
    {
        return x + lo >= 0 && y + lo >= 0 && x + hiIncl < w_ && y + hiIncl < h_;
    }

private:
    int64_t w_ = 0, h_ = 0;
    std::unique_ptr<RgbQuad[]> data_;
    RgbQuad outside_;
};

} // namespace vex::proc
