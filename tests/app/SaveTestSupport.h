#pragma once
// What the saving tests share: pictures of every kind the writers take, an
// editor loaded with a list of frames, a log of the message boxes with the
// answers to give, pixels as RGBA for comparing, and the peer programs that
// read our files (tests/app/save_peer.py).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "editor/IconView.h"
#include "image/files/FrameReader.h"
#include "tests/app/EditorTestSupport.h"

namespace vex::test {

// A w x h 8-bit picture with a colour palette of its own for each seed.
inline Raster PalettePicture(uint32_t w, uint32_t h, uint8_t seed)
{
    Raster r;
    r.Create(w, h, 8);
    for (uint32_t i = 0; i < 256; ++i)
        r.SetPaletteColor(uint8_t(i), uint8_t(i * 7 + seed), uint8_t(255 - i), uint8_t((i * 3) ^ seed));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelIndex(x, y, uint8_t((x * 5 + y * 11 + seed) & 0xFF));
    r.SetFrameRect(RasterRect{0, 0, int32_t(w), int32_t(h)});
    return r;
}

// 8-bit grey levels.
inline Raster GreyPicture(uint32_t w, uint32_t h)
{
    Raster r;
    r.Create(w, h, 8);
    r.SetGrayPalette();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelIndex(x, y, uint8_t((x * 9 + y * 5) & 0xFF));
    r.SetFrameRect(RasterRect{0, 0, int32_t(w), int32_t(h)});
    return r;
}

// 1 bit per pixel, black and white in a checker of 3-pixel squares.
inline Raster BlackWhitePicture(uint32_t w, uint32_t h)
{
    Raster r;
    r.Create(w, h, 1);
    r.SetPaletteColor(0, 0, 0, 0);
    r.SetPaletteColor(1, 255, 255, 255);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelIndex(x, y, uint8_t(((x / 3) + (y / 3)) & 1));
    r.SetFrameRect(RasterRect{0, 0, int32_t(w), int32_t(h)});
    return r;
}

// The editor shows `frames` as an image of `type` at `path`, frame `current`
// chosen, with one edit made (so it is modified and has an undo step).
inline void LoadFrames(CIconView& view, std::vector<Raster> frames, uint32_t type, const QString& path, int current = 0)
{
    for (Raster& f : frames) f.SetType(type);
    ASSERT_TRUE(view.SetImage(QString(), &frames[0], 0));
    for (size_t i = 1; i < frames.size(); ++i) view.GetImage().Append(frames[i]);
    if (!path.isEmpty()) view.SetPathName(path, true);
    view.SelectFrame(current);
    ASSERT_TRUE(view.Executor().BeginEdit("Test edit", false));
    view.Executor().EditChanged();
    view.Executor().EndEdit(current);
    ASSERT_TRUE(view.IsModified());
    ASSERT_TRUE(view.CanUndo());
}

// Every message box asked, answered by caption (Ok, or No, by default).
struct PromptLog {
    std::vector<PromptRequest> seen;
    std::map<QString, QMessageBox::StandardButton> answers;

    PromptFunction Function()
    {
        return [this](const PromptRequest& r) {
            seen.push_back(r);
            const auto found = answers.find(r.caption);
            if (found != answers.end()) return found->second;
            return r.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        };
    }
    int Count(const QString& caption) const
    {
        int n = 0;
        for (const PromptRequest& r : seen) n += r.caption == caption;
        return n;
    }
    QString Captions() const
    {
        QStringList out;
        for (const PromptRequest& r : seen) out << r.caption;
        return out.join(QStringLiteral(", "));
    }
};

// A frame's pixels, top row first, four bytes each.
struct RgbaFrame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

inline RgbaFrame ToRgba(const Raster& r)
{
    RgbaFrame out{r.GetWidth(), r.GetHeight(), {}};
    out.rgba.reserve(size_t(out.width) * out.height * 4);
    for (int64_t top = 0; top < int64_t{out.height}; ++top) {
        const int64_t y = int64_t{out.height} - 1 - top;
        for (int64_t x = 0; x < int64_t{out.width}; ++x) {
            const RgbQuad c = r.GetPixelColor(x, y);
            out.rgba.insert(out.rgba.end(), {c.red, c.green, c.blue, r.AlphaIsValid() ? r.AlphaGet(x, y) : uint8_t(255)});
        }
    }
    return out;
}

// Empty when the colours agree within `tolerance` (the mean difference of
// the colour channels), else what differs.
inline std::string CompareRgb(const RgbaFrame& have, const RgbaFrame& want, double tolerance)
{
    if (have.width != want.width || have.height != want.height)
        return "have " + std::to_string(have.width) + "x" + std::to_string(have.height) + " want " +
               std::to_string(want.width) + "x" + std::to_string(want.height);
    double sum = 0;
    int worst = 0;
    for (size_t i = 0; i < have.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        const int d = std::abs(int(have.rgba[i]) - int(want.rgba[i]));
        sum += d;
        worst = std::max(worst, d);
    }
    const double mean = have.rgba.empty() ? 0 : sum / (double(have.rgba.size()) * 3 / 4);
    if (mean <= tolerance && (tolerance > 0 || worst == 0)) return {};
    return "mean colour difference " + std::to_string(mean) + " (worst " + std::to_string(worst) + "), want at most " +
           std::to_string(tolerance);
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every frame as our readers see it.
inline std::vector<RgbaFrame> ReadBack(const QString& path, uint32_t type)
{
    FrameList list;
    std::vector<RgbaFrame> out;
    if (!ReadFrames(QFile::encodeName(path).toStdString(), type, list)) return out;
    for (const Raster& f : list.frames) out.push_back(ToRgba(f));
    return out;
}

struct PeerRead {
    int exitCode = -1; // 77: no peer installed here
    QString output;
    std::vector<RgbaFrame> frames;
};

// Every frame as the peer programs see it.
inline PeerRead ReadWithPeer(const QString& path, const QString& extension)
{
    PeerRead out;
    QTemporaryDir dir;
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(VEXMIRA_APP_TEST_DIR "/save_peer.py"), path, extension, dir.path()});
    if (!peer.waitForFinished(120000)) return out;
    out.exitCode = peer.exitCode();
    out.output = QString::fromUtf8(peer.readAll()).trimmed();
    for (int n = 0;; ++n) {
        QFile f(dir.filePath(QStringLiteral("frame-%1.rgba").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) break;
        const QByteArray bytes = f.readAll();
        if (bytes.size() < 8) break;
        const auto u32 = [&bytes](int at) {
            uint32_t v = 0;
            for (int k = 3; k >= 0; --k) v = (v << 8) | uint8_t(bytes[at + k]);
            return v;
        };
        RgbaFrame frame{u32(0), u32(4), {}};
        frame.rgba.assign(bytes.begin() + 8, bytes.end());
        out.frames.push_back(std::move(frame));
    }
    return out;
}

} // namespace vex::test
