#include "image/files/FramePreview.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "image/ByteStream.h"
#include "image/FileStream.h"
#include "image/files/FileContent.h"
#include "image/ImageType.h"
#include "image/files/ProgramIcons.h"
#include "image/MemoryStream.h"
#include "image/Shrink.h"
#include "image/codecs/icon/RasterANI.h"
#include "image/codecs/icon/RasterICO.h"
#include "image/codecs/RasterJPG.h"
#include "image/codecs/RasterPNG.h"
#include "image/codecs/icon/RasterXCUR.h"

namespace vex {
namespace {

bool Failed(std::string& error, const char* reason, const char* fallback)
{
    error = reason && reason[0] ? reason : fallback;
    return false;
}

// The entry of the icon or cursor file at the start of stream that suits
// side, shrunk to it; only that entry is decoded.
bool ReadIconEntry(ByteStream& stream, uint32_t side, Raster& picture, std::string& error)
{
    uint16_t dirType = 0;
    std::vector<IconDirEntry> entries;
    if (!stream.Seek(0, 0) || !RasterICO::ReadDirectory(&stream, dirType, entries) || entries.empty())
        return Failed(error, nullptr, "not a readable icon or cursor directory");
    const uint32_t type = dirType == kIconDirCursor ? TypeCur : TypeIco;
    Raster entry(type);
    entry.SetFrame(BestIconEntry(entries, dirType == kIconDirCursor, side));
    if (!stream.Seek(0, 0) || !entry.Decode(&stream, type))
        return Failed(error, entry.GetLastError(), "the icon entry does not read");
    if (!ShrinkTo(entry, side)) return Failed(error, entry.GetLastError(), "cannot scale the icon");
    picture.Transfer(entry);
    return true;
}

bool ReadAnimatedCursor(ByteStream& stream, uint32_t side, Raster& picture, std::string& error)
{
    RasterANI ani;
    ani.SetFrame(0);
    ani.SetEntrySide(side);
    if (!stream.Seek(0, 0) || !ani.DecodeRiff(&stream))
        return Failed(error, ani.GetLastError(), "the animated cursor does not read");
    if (!ShrinkTo(ani, side)) return Failed(error, ani.GetLastError(), "cannot scale the icon");
    picture.Transfer(ani);
    return true;
}

bool ReadXcursor(ByteStream& stream, uint32_t side, Raster& picture, std::string& error)
{
    RasterXCUR cursor;
    if (!stream.Seek(0, 0) || !cursor.DecodePreview(&stream))
        return Failed(error, cursor.GetLastError(), "the X11 cursor does not read");
    if (!ShrinkTo(cursor, side)) return Failed(error, cursor.GetLastError(), "cannot scale the cursor");
    picture.Transfer(cursor);
    return true;
}

bool VisitProgramIcons(const uint8_t* data, size_t size, const std::string& path, uint32_t side,
                       const PreviewVisitor& visit, std::string& error)
{
    std::vector<ProgramIconGroup> groups;
    const bool listed = data ? ReadProgramIcons(data, size, groups, error)
                             : ReadProgramIcons(path.c_str(), groups, error);
    if (!listed) return false;
    if (groups.empty()) return Failed(error, nullptr, "the program holds no icons");
    for (size_t i = 0; i < groups.size(); ++i) {
        MemoryStream stream(groups[i].ico.data(), groups[i].ico.size());
        Raster picture;
        // Icons are numbered 0, 1, 2 ... and numbering stops at the first that does not read.
        std::string groupError;
        if (!ReadIconEntry(stream, side, picture, groupError)) {
            if (i == 0) return Failed(error, groupError.c_str(), "the program's first icon does not read");
            break;
        }
        if (!visit(static_cast<int>(i), picture)) break;
    }
    return true;
}

bool ReadJpeg(ByteStream& stream, uint32_t side, Raster& picture, std::string& error)
{
    RasterJPG jpg;
    jpg.SetMinimumSide(side);
    if (!stream.Seek(0, 0) || !jpg.DecodeStream(&stream))
        return Failed(error, jpg.GetLastError(), "Corrupted JPEG file");
    picture.Transfer(jpg);
    return true;
}

bool IsPng(const uint8_t* head, size_t n)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return n >= sizeof kSignature && std::equal(kSignature, kSignature + sizeof kSignature, head);
}

// A PNG kept as every n-th pixel of every n-th row while it is read (see
// RasterPNG::SetMinimumSide): a big one is never held whole.
bool ReadReducedPng(ByteStream& stream, uint32_t side, Raster& picture)
{
    RasterPNG png;
    png.SetMinimumSide(side);
    if (!stream.Seek(0, 0) || !png.DecodeStream(&stream)) return false;
    picture.Transfer(png);
    return true;
}

// The first frame, by the reader the name points to and then by guessing.
bool ReadFirstFrame(ByteStream& stream, uint32_t byName, bool guess, Raster& picture, std::string& error)
{
    std::string byNameError;
    if (byName != TypeUnknown && byName != TypeAni) {
        picture.SetFrame(0);
        if (stream.Seek(0, 0) && picture.Decode(&stream, byName)) return true;
        byNameError = picture.GetLastError();
    }
    if (!guess) return Failed(error, byNameError.c_str(), "not a picture, icon or program");
    picture.SetFrame(0);
    if (stream.Seek(0, 0) && picture.Decode(&stream, TypeUnknown)) return true;
    // The reader the name points to knows best why the file does not read.
    return Failed(error, !byNameError.empty() ? byNameError.c_str() : picture.GetLastError(),
                  "unknown or unreadable format");
}

// Reads stream, which holds the whole file; data is the same bytes when
// they are in memory, else null and the file is at path.
bool Visit(ByteStream& stream, const uint8_t* data, size_t size, const std::string& path, const std::string& name,
           const PreviewRequest& request, const PreviewVisitor& visit, std::string& error)
{
    uint8_t head[kFileContentHead] = {};
    const size_t n = stream.Read(head, 1, sizeof head);
    const FileContent content = SniffFileContent(head, n);
    const uint32_t side = request.side;
    if (content == FileContent::Program) return VisitProgramIcons(data, size, path, side, visit, error);

    const uint32_t byName = TypeFromName(name);
    const bool mayGuess = byName != TypeUnknown || request.guessUnnamed;
    Raster picture;
    bool ok = false;
    if (content == FileContent::AnimatedCursor) {
        ok = ReadAnimatedCursor(stream, side, picture, error);
    } else if (content == FileContent::Xcursor) {
        ok = ReadXcursor(stream, side, picture, error);
    } else if (content == FileContent::IconDirectory) {
        ok = ReadIconEntry(stream, side, picture, error);
        // A directory that does not read may be a Targa picture, unless the
        // name says icon or cursor.
        if (!ok && byName != TypeIco && byName != TypeCur)
            ok = ReadFirstFrame(stream, byName, mayGuess, picture, error);
    } else if (content == FileContent::Jpeg && mayGuess) {
        ok = ReadJpeg(stream, side, picture, error);
    } else if (byName == TypePng && IsPng(head, n)) {
        // A PNG that does not read this way is read as before, for its reason.
        ok = ReadReducedPng(stream, side, picture) || ReadFirstFrame(stream, byName, mayGuess, picture, error);
    } else {
        ok = ReadFirstFrame(stream, byName, mayGuess, picture, error);
    }
    if (!ok) return false;
    visit(0, picture);
    return true;
}

} // namespace

bool ReadPreviews(const std::string& path, const std::string& name, const PreviewRequest& request,
                  const PreviewVisitor& visit, std::string& error)
{
    // Pipes and devices would block the reader.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Failed(error, nullptr, "not a regular file");
    FileStream file(path.c_str(), "rb");
    if (!file.IsOpen()) return Failed(error, nullptr, "cannot open the file");
    return Visit(file, nullptr, 0, path, name, request, visit, error);
}

bool ReadPreviews(const uint8_t* data, size_t size, const std::string& name, const PreviewRequest& request,
                  const PreviewVisitor& visit, std::string& error)
{
    MemoryStream stream(data, size);
    return Visit(stream, data, size, {}, name, request, visit, error);
}

bool ReadPreview(const uint8_t* data, size_t size, const std::string& name, const PreviewRequest& request,
                 Raster& picture, std::string& error)
{
    return ReadPreviews(data, size, name, request,
                        [&](int, Raster& first) {
                            picture.Transfer(first);
                            return false;
                        },
                        error);
}

} // namespace vex
