/*
 * Writes the parts of a hyprcursor theme: the manifest text, each shape's meta.hl text, and the
 * shape's .hlc zip archive. WriteHyprShape builds the meta text from the sized cursor and adds it
 * to a ZipWriter. It then adds a PNG for each step and size, named by HyprImageName, and closes
 * the archive. ZipWriter owns the byte buffers handed to libzip, because libzip reads them only
 * when the archive is closed.
 */
#include "theme/Hyprcursor.h"

#include <charconv>
#include <deque>
#include <zip.h>

#include "image/MemoryStream.h"

namespace vex {
namespace {

std::string Fraction(uint32_t at, uint32_t side)
{
    // Example: at 12 on a side of 48 gives "0.250000". A zero side gives "0.000000" instead of
    // dividing by zero.
    const double v = side ? static_cast<double>(at) / side : 0.0;
    char buffer[32];
    // to_chars with a fixed six decimals does not depend on the locale, so the decimal point is
    // always '.'.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6).ptr;
    return std::string(buffer, end);
}

bool PngBytes(const XcursorImage& image, std::vector<uint8_t>& out, std::string& error)
{
    Raster picture;
    MemoryStream stream;
    if (!RasterFromImage(image, picture) || !picture.Encode(&stream, TypePng)) {
        // The raster's last error is preferred when it is non-empty.
        error = picture.GetLastError()[0] ? picture.GetLastError() : "cannot write a cursor image as PNG";
        return false;
    }
    out.assign(stream.GetBuffer(), stream.GetBuffer() + stream.Size());
    return true;
}

// An archive being written: buffers stay alive until it is closed.
class ZipWriter {
public:
    explicit ZipWriter(const std::string& path)
    {
        int code = 0;
        // ZIP_TRUNCATE replaces an existing archive. On failure zip_ stays null, so Add and Close
        // return false, and Error() holds the libzip message.
        zip_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!zip_) {
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            error_ = path + ": " + zip_error_strerror(&e);
            zip_error_fini(&e);
        }
    }
    ~ZipWriter()
    {
        // An archive that was never closed is discarded, so a failed write produces no file.
        if (zip_) zip_discard(zip_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool Add(const std::string& name, std::vector<uint8_t> bytes)
    {
        if (!zip_) return false;
        // A deque keeps earlier elements in place on push_back, so the buffers already given to
        // libzip stay valid until zip_close.
        buffers_.push_back(std::move(bytes));
        const auto& data = buffers_.back();
        // With a last argument of 0, libzip does not free the data and reads it only later, at
        // close.
        zip_source_t* source = zip_source_buffer(zip_, data.data(), data.size(), 0);
        if (!source || zip_file_add(zip_, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add did not take is still ours to free.
            if (source) zip_source_free(source);
            error_ = name + ": " + zip_strerror(zip_);
            return false;
        }
        return true;
    }
    bool Close()
    {
        if (!zip_) return false;
        if (zip_close(zip_) < 0) {
            // zip_ is kept on failure, so the destructor still discards the archive.
            error_ = zip_strerror(zip_);
            return false;
        }
        // Cleared only after a successful close, so the destructor does not discard a finished
        // archive.
        zip_ = nullptr;
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    zip_t* zip_ = nullptr;
    std::deque<std::vector<uint8_t>> buffers_;
    std::string error_;
};

} // namespace

std::string HyprManifestText(const std::string& name, const std::string& description)
{
    // Example: name Blue with a description of Plain produces four lines, with version 1 and the
    // images under hyprcursors.
    return "name = " + name + "\ndescription = " + description + "\nversion = 1\ncursors_directory = hyprcursors\n";
}

std::string HyprImageName(uint32_t size, size_t frame, bool animated)
{
    // Example: size 32 frame 2 gives "32_2.png" when animated. Without animation the frame is
    // ignored and the result is "32.png".
    return std::to_string(size) + (animated ? "_" + std::to_string(frame) : std::string()) + ".png";
}

std::string HyprMetaText(const CursorRole& role, const ThemeCursor& sized)
{
    const XcursorImage* largest = nullptr;
    // Needs a first step with images; WriteHyprShape checks this before calling. The hotspot comes
    // only from the first step's largest image.
    for (const XcursorImage& image : sized.steps.front().images)
        if (!largest || image.nominalSize > largest->nominalSize) largest = &image;
    std::string t = "resize_algorithm = bilinear\n";
    t += "hotspot_x = " + Fraction(largest->xhot, largest->width) + "\n";
    t += "hotspot_y = " + Fraction(largest->yhot, largest->height) + "\n";
    t += "nominal_size = 1.0\n";
    for (const std::string& alias : role.aliases) t += "define_override = " + alias + "\n";
    // Sizes form the outer loop and frames the inner one, so each size lists its frames in order.
    // Each step must hold the same sizes at the same indices, as SizeCursor produces them.
    for (size_t i = 0; i < sized.steps.front().images.size(); ++i)
        for (size_t k = 0; k < sized.steps.size(); ++k) {
            const uint32_t size = sized.steps[k].images[i].nominalSize;
            // Example line for size 32, frame 1, animated with 50 ms: "define_size = 32, 32_1.png,
            // 50".
            t += "define_size = " + std::to_string(size) + ", " + HyprImageName(size, k, sized.Animated());
            if (sized.Animated()) t += ", " + std::to_string(sized.steps[k].delayMs);
            t += "\n";
        }
    return t;
}

bool WriteHyprShape(const std::filesystem::path& shapesDir, const CursorRole& role, const ThemeCursor& sized,
                    std::string& error)
{
    if (sized.steps.empty() || sized.steps.front().images.empty()) {
        error = role.xName + ": no images";
        return false;
    }
    // The archive file is named after the role's X name, not its Windows name.
    ZipWriter zip((shapesDir / (role.xName + ".hlc")).string());
    const std::string meta = HyprMetaText(role, sized);
    bool ok = zip.Add("meta.hl", std::vector<uint8_t>(meta.begin(), meta.end()));
    for (size_t k = 0; ok && k < sized.steps.size(); ++k)
        for (const XcursorImage& image : sized.steps[k].images) {
            std::vector<uint8_t> png;
            // Returning here leaves the archive unclosed, so the ZipWriter destructor discards it.
            if (!PngBytes(image, png, error)) return false;
            ok = zip.Add(HyprImageName(image.nominalSize, k, sized.Animated()), std::move(png));
            if (!ok) break;
        }
    if (ok && zip.Close()) return true;
    // Reached when an Add or Close failed; either one stored its message in the writer.
    error = zip.Error();
    return false;
}

} // namespace vex
