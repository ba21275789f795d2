#include "image/PaletteFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "image/ByteOrder.h"
#include "image/SafeFile.h"

namespace vex {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr size_t kRiffHeaderBytes = 24;
constexpr uint32_t kRiffVersion = 0x0300;
constexpr size_t kRiffTrailerBytes = 4;

bool StartsWith(Bytes bytes, size_t at, const char* text)
{
    const size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

PaletteFile Outcome(PaletteFileStatus status)
{
    PaletteFile file;
    file.status = status;
    return file;
}

// Reads the JASC text a piece at a time. A number is decimal digits only;
// anything else where a number belongs makes the file unreadable.
class JascReader {
public:
    explicit JascReader(Bytes bytes) : bytes_(bytes) {}

    // Moves past the next line feed; false when there is none.
    bool SkipLine()
    {
        while (at_ < bytes_.size())
            if (bytes_[at_++] == '\n') return true;
        return false;
    }

    // The count line: a number alone, blanks around it, a carriage return
    // before its line feed tolerated.
    std::optional<uint32_t> CountLine()
    {
        SkipBlanks(false);
        const std::optional<uint32_t> n = Number();
        SkipBlanks(false);
        if (!n) return std::nullopt;
        if (at_ < bytes_.size() && bytes_[at_] != '\n') return std::nullopt;
        if (at_ < bytes_.size()) ++at_;
        return n;
    }

    // One colour value: separated by spaces or line breaks, at most 255.
    std::optional<uint8_t> Value()
    {
        SkipBlanks(true);
        const std::optional<uint32_t> n = Number();
        if (!n || *n > 255) return std::nullopt;
        if (at_ < bytes_.size() && !IsBlank(bytes_[at_], true)) return std::nullopt;
        return static_cast<uint8_t>(*n);
    }

private:
    static bool IsBlank(uint8_t c, bool lineBreaks)
    {
        return c == ' ' || c == '\t' || c == '\r' || (lineBreaks && c == '\n');
    }
    void SkipBlanks(bool lineBreaks)
    {
        while (at_ < bytes_.size() && IsBlank(bytes_[at_], lineBreaks)) ++at_;
    }
    // Digits, stopped before they could pass what any count or value allows.
    std::optional<uint32_t> Number()
    {
        constexpr uint32_t kCap = 100000000;
        uint32_t n = 0;
        const size_t start = at_;
        while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            n = n * 10 + uint32_t(bytes_[at_++] - '0');
            if (n >= kCap) return std::nullopt;
        }
        if (at_ == start) return std::nullopt;
        return n;
    }

    Bytes bytes_;
    size_t at_ = 0;
};

// "JASC" then the rest of the first line, the version line, the count line,
// and red, green and blue for every colour.
PaletteFile ParseJasc(Bytes bytes)
{
    JascReader reader(bytes);
    if (!reader.SkipLine() || !reader.SkipLine()) return Outcome(PaletteFileStatus::Problem);
    const std::optional<uint32_t> count = reader.CountLine();
    if (!count) return Outcome(PaletteFileStatus::Problem);
    PaletteFile file;
    file.carriesAlpha = false;
    // Every declared colour must be there, also when there are too many to
    // take: a file shorter than its count is damaged, not just large.
    for (uint32_t i = 0; i < *count; ++i) {
        RgbQuad q;
        const auto red = reader.Value(), green = reader.Value(), blue = reader.Value();
        if (!red || !green || !blue) return Outcome(PaletteFileStatus::Problem);
        q.red = *red;
        q.green = *green;
        q.blue = *blue;
        if (i < kPaletteMaxColours) file.entries.push_back(q);
    }
    if (*count > kPaletteMaxColours) return Outcome(PaletteFileStatus::TooManyColours);
    file.status = PaletteFileStatus::Read;
    return file;
}

// "RIFF", size, "PAL data", chunk size, version, count, the entries. The
// version is not checked; both size fields must hold every entry.
PaletteFile ParseRiff(Bytes bytes)
{
    if (bytes.size() < kRiffHeaderBytes || !StartsWith(bytes, 8, "PAL data")) return Outcome(PaletteFileStatus::Problem);
    const uint32_t count = Le16(bytes.data() + 22);
    const uint64_t entryBytes = uint64_t{count} * 4;
    const bool sized = Le32(bytes.data() + 4) >= entryBytes + 16 && Le32(bytes.data() + 16) >= entryBytes + 4 &&
                       bytes.size() >= kRiffHeaderBytes + entryBytes;
    if (!sized) return Outcome(PaletteFileStatus::Problem);
    if (count > kPaletteMaxColours) return Outcome(PaletteFileStatus::TooManyColours);
    PaletteFile file;
    file.status = PaletteFileStatus::Read;
    file.carriesAlpha = true;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + kRiffHeaderBytes + 4 * size_t{i};
        file.entries.push_back(RgbQuad{p[2], p[1], p[0], p[3]});
    }
    return file;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

PaletteFile ParsePaletteFile(Bytes bytes)
{
    if (bytes.size() > kPaletteFileMaxBytes) return Outcome(PaletteFileStatus::Problem);
    if (StartsWith(bytes, 0, "JASC")) return ParseJasc(bytes);
    if (StartsWith(bytes, 0, "RIFF")) return ParseRiff(bytes);
    return Outcome(PaletteFileStatus::Problem);
}

PaletteFile ReadPaletteFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) return Outcome(PaletteFileStatus::CannotOpen);
    // One byte past the limit tells a file that is too large from one that
    // just fits, without asking the file's size first.
    std::vector<uint8_t> bytes(kPaletteFileMaxBytes + 1);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    if (std::ferror(f.get())) return Outcome(PaletteFileStatus::CannotOpen);
    bytes.resize(got);
    return ParsePaletteFile(bytes);
}

uint32_t CopyPaletteEntries(const PaletteFile& file, RgbQuad* entries, uint32_t count)
{
    if (file.status != PaletteFileStatus::Read || !entries) return 0;
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(file.entries.size()));
    for (uint32_t i = 0; i < n; ++i) {
        const RgbQuad& from = file.entries[i];
        entries[i] = RgbQuad{from.blue, from.green, from.red, file.carriesAlpha ? from.reserved : entries[i].reserved};
    }
    return n;
}

std::vector<uint8_t> EncodeRiffPalette(const RgbQuad* entries, uint32_t count)
{
    if (count > kPaletteMaxColours || (count && !entries)) return {};
    std::vector<uint8_t> out;
    out.reserve(kRiffHeaderBytes + 4 * size_t{count} + kRiffTrailerBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    AppendLe32(out, 4 * count + 20);
    out.insert(out.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
    AppendLe32(out, 4 * count + 8);
    AppendLe16(out, kRiffVersion);
    AppendLe16(out, count);
    for (uint32_t i = 0; i < count; ++i)
        out.insert(out.end(), {entries[i].red, entries[i].green, entries[i].blue, entries[i].reserved});
    out.insert(out.end(), kRiffTrailerBytes, 0);
    return out;
}

bool WritePaletteFile(const std::string& path, const RgbQuad* entries, uint32_t count)
{
    const std::vector<uint8_t> bytes = EncodeRiffPalette(entries, count);
    if (bytes.empty()) return false;
    return WriteFileSafely(path, [&bytes](std::FILE* f) {
               return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
           }) == SafeWriteResult::Written;
}

} // namespace vex
