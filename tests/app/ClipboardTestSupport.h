/*
 * Builds the pictures shared by the clipboard, paste and drop tests, and the fixtures that drive
 * an editor through them. Paletted, KeyedTrueColour and WithAlpha each cover one way a picture
 * stores colour or transparency. ExpectSamePicture compares two of them first by shape and fields,
 * then pixel by pixel, and ClipboardPicture decodes what a paste would take now. Both fixtures
 * clear the system clipboard in TearDown, so one test's copy never reaches the next. They install
 * prompt and Paste-dialog handlers that record what the editor asked and answer without a window.
 */
#pragma once
// What the clipboard, paste and drop tests share: pictures of every depth,
// a comparison of two pictures, and editors whose messages and Paste dialog
// the tests answer.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/ClipboardFormats.h"
#include "editor/IconView.h"
#include "tests/app/EditorTestSupport.h"

namespace vex::test {

// Every pixel cycles through the palette; the palette's fourth bytes vary.
inline Raster Paletted(uint32_t w, uint32_t h, uint32_t bpp, int32_t transIndex)
{
    Raster r;
    r.Create(w, h, bpp);
    // Only 1, 4 and 8 bits are used here, so n is 2, 16 or 256. Entry i is (i * 37 + 5, i * 11,
    // 255 - i, i * 3) in 8-bit arithmetic; entry 7's red wraps from 264 to 8.
    const uint32_t n = 1u << bpp;
    std::vector<RgbQuad> palette(n);
    for (uint32_t i = 0; i < n; ++i)
        palette[i] = MakeRgb(uint8_t(i * 37 + 5), uint8_t(i * 11), uint8_t(255 - i), uint8_t(i * 3));
    r.SetPalette(palette.data(), n);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelIndex(x, y, uint8_t((x + 3 * y) % n));
    r.SetTransIndex(transIndex);
    return r;
}

inline Raster KeyedTrueColour()
{
    Raster r = MakePicture(7, 5, 90);
    // The transparent colour is taken from pixel (2, 1), so it is a colour that really occurs in
    // the picture.
    r.SetTransIndex(0);
    r.SetTransColor(r.GetPixelColor(2, 1));
    return r;
}

inline Raster WithAlpha()
{
    Raster r = MakePicture(6, 4, 33);
    r.AlphaCreate();
    // The alpha runs from 0 at (0, 0) to 253 at (5, 3). The hotspot (3, 2) lets a round trip show
    // that it is kept as well.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) r.AlphaSet(x, y, uint8_t(x * 50 + y));
    r.SetHotspot(3, 2);
    return r;
}

inline void ExpectSamePicture(const Raster& have, const Raster& want, const std::string& what)
{
    // The shape is asserted first, so the pixel loop never reads past either picture. A failed
    // ASSERT returns only from this helper.
    ASSERT_TRUE(have.IsValid()) << what;
    ASSERT_EQ(have.GetWidth(), want.GetWidth()) << what;
    ASSERT_EQ(have.GetHeight(), want.GetHeight()) << what;
    ASSERT_EQ(have.GetBpp(), want.GetBpp()) << what;
    ASSERT_EQ(have.GetNumColors(), want.GetNumColors()) << what;
    for (uint32_t i = 0; i < want.GetNumColors(); ++i)
        EXPECT_EQ(have.GetPaletteColor(uint8_t(i)), want.GetPaletteColor(uint8_t(i))) << what << ": palette entry " << i;
    EXPECT_EQ(have.GetTransIndex(), want.GetTransIndex()) << what;
    EXPECT_EQ(have.GetTransColor(), want.GetTransColor()) << what;
    EXPECT_EQ(have.IsAlphaPaletteEnabled(), want.IsAlphaPaletteEnabled()) << what;
    EXPECT_EQ(have.GetHotspotX(), want.GetHotspotX()) << what;
    EXPECT_EQ(have.GetHotspotY(), want.GetHotspotY()) << what;
    ASSERT_EQ(have.AlphaIsValid(), want.AlphaIsValid()) << what;
    int wrong = 0;
    for (uint32_t y = 0; y < want.GetHeight(); ++y) {
        for (uint32_t x = 0; x < want.GetWidth(); ++x) {
            // Paletted pictures are compared by index and others by colour. Alpha counts only when
            // `want` has an alpha channel. Mismatches are counted so that a bad picture gives one
            // failure, not one per pixel.
            const bool same = want.GetNumColors() ? have.GetPixelIndex(x, y) == want.GetPixelIndex(x, y)
                                                  : have.GetPixelColor(x, y) == want.GetPixelColor(x, y);
            const bool alpha = !want.AlphaIsValid() || have.AlphaGet(x, y) == want.AlphaGet(x, y);
            if (!same || !alpha) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": have " << wrong << " pixels that differ, want none";
}

// The picture a paste would take from the clipboard now.
inline std::optional<Raster> ClipboardPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // With no data on the clipboard, the result is empty instead of a decoded picture.
    return data ? PictureFromClipboard(*data) : std::nullopt;
}

class ClipboardFixture : public AppTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        AppTest::TearDown();
    }
    // An editor showing `picture`; its messages are collected.
    void Load(CIconView& view, const Raster& picture)
    {
        ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
        view.SetPrompt([this](const PromptRequest& r) {
            prompts_.push_back(r);
            return QMessageBox::Ok;
        });
    }
    // Pastes into an empty editor, taking the one way it offers; the frame it got.
    std::optional<Raster> PasteIntoEmptyEditor(uint32_t* allowed = nullptr)
    {
        // The result is empty unless the dialog came up exactly once and left one frame. That
        // frame is copied out because the local editor is destroyed on return.
        CIconView empty;
        int shown = 0;
        empty.SetPasteChooser([&](CPasteDialog& dialog) {
            ++shown;
            if (allowed) *allowed = dialog.AllowedOptions();
            return true;
        });
        empty.PasteFromClipboard();
        if (shown != 1 || empty.FrameCount() != 1) return std::nullopt;
        return Raster(*std::as_const(empty.GetImage()).GetFrame(0));
    }
    std::vector<PromptRequest> prompts_;
};

inline std::vector<Raster> Pictures(std::initializer_list<uint8_t> seeds, uint32_t side = 6)
{
    std::vector<Raster> out;
    for (uint8_t s : seeds) out.push_back(MakePicture(side, side, s));
    return out;
}

// The blue channel MakePicture gives every pixel.
inline uint8_t Seed(const Raster& r) { return r.GetPixelColor(0, 0).blue; }

class PasteFixture : public AppTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        AppTest::TearDown();
    }
    // An editor on `frames` 16 x 16 pictures (seeds 10, 20, ...), whose
    // messages are collected and answered with `answer_`.
    void Load(CIconView& view, int frames, uint32_t delay = 0)
    {
        std::vector<Raster> list;
        // Seeds are 10, 20, 30 and so on; as uint8_t they wrap after 25 frames (the 26th would be
        // 260, which becomes 4).
        for (int i = 0; i < frames; ++i) list.push_back(MakePicture(16, 16, uint8_t(10 * (i + 1)), delay));
        ASSERT_TRUE(view.SetUntitledImage(std::move(list)));
        // Cleared after loading, so a test can tell whether the paste itself marked the image
        // modified.
        view.SetModified(false);
        view.SetPrompt([this](const PromptRequest& r) {
            prompts_.push_back(r);
            // Tests set answer_ to decide how the editor's questions are answered, for example to
            // refuse.
            return answer_;
        });
    }
    // The dialog is answered with `option` and `frame` (none: "All Images").
    void Choose(CIconView& view, int option, std::optional<int> frame = std::nullopt)
    {
        // Each showing of the dialog is counted, and the options it allowed are kept for the test
        // to check.
        view.SetPasteChooser([this, option, frame](CPasteDialog& d) {
            ++dialogs_;
            allowed_ = d.AllowedOptions();
            return d.Choose(option, frame);
        });
    }
    QString WriteFile(const QString& path, const std::vector<uint8_t>& bytes)
    {
        // The bytes are written as they are, with no check that the write succeeded. Returning the
        // path lets a call feed straight into an open or a drop.
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::vector<PromptRequest> prompts_;
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
    int dialogs_ = 0;
    uint32_t allowed_ = 0;
};

} // namespace vex::test
