#pragma once
// The rig of the drawing-tool tests: a shown canvas at a chosen zoom, the
// tool pages' settings under the test's control, mouse drags given in image
// pixels (each aimed at the middle of its cell), and pixel comparisons.

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMouseEvent>

#include "editor/IconView.h"
#include "editor/tools/ToolTable.h"
#include "tests/app/EditorTestSupport.h"

namespace vex::test {

constexpr uint32_t kRed = 0x000000FF;   // 0x00BBGGRR
constexpr uint32_t kGreen = 0x0000FF00;

inline RgbQuad Pixel(const Raster& r, int x, int yFromTop)
{
    return r.GetPixelColor(x, int64_t(r.GetHeight()) - 1 - yFromTop);
}

inline bool SameColour(RgbQuad a, RgbQuad b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class ToolRig : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Cases of a table run one after another in one test: each starts afresh.
        settings_ = CIconView::ToolSettings{kRed, kGreen, 1, 0};
        refreshes_ = 0;
        view_ = std::make_unique<CIconView>();
        view_->SetToolSettingsSource([this] { return settings_; });
        view_->History().onRefreshFile = [this] { ++refreshes_; };
    }
    void TearDown() override
    {
        view_.reset();
        AppTest::TearDown();
    }

    // Shows `frames` as an untitled image at `zoom` (1 to 10) in a window
    // large enough that nothing scrolls.
    void Show(std::vector<Raster> frames, int zoom)
    {
        CIconView& v = *view_;
        ASSERT_TRUE(v.SetImage(QString(), &frames[0], 0));
        for (size_t i = 1; i < frames.size(); ++i) v.GetImage().Append(frames[i]);
        v.MarkSavePoint(0, &v.GetImage());
        // Shown first: a new image takes the zoom that fits the editor until
        // a zoom is chosen.
        v.resize(700, 700);
        v.show();
        QCoreApplication::processEvents();
        v.ZoomReset();
        if (zoom != 1) v.ZoomAbout(QPoint(0, 0), float(zoom));
        QCoreApplication::processEvents();
        v.UpdateScrollSizes();
        ASSERT_EQ(v.GetZoom(), float(zoom));
        ASSERT_EQ(v.ScrollPosition(), QPoint(0, 0));
        zoom_ = zoom;
    }
    void Show(const Raster& picture, int zoom) { Show(std::vector<Raster>{picture}, zoom); }

    // The window point in the middle of an image pixel's cell.
    QPoint At(QPoint pixel) const { return QPoint(pixel.x() * zoom_ + zoom_ / 2, pixel.y() * zoom_ + zoom_ / 2); }

    void Send(QEvent::Type type, QPoint window, Qt::MouseButtons buttons)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(window), view_->viewport()->mapToGlobal(QPointF(window)), button, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view_->viewport(), &event);
    }
    void Press(QPoint pixel) { Send(QEvent::MouseButtonPress, At(pixel), Qt::LeftButton); }
    void MoveTo(QPoint pixel) { Send(QEvent::MouseMove, At(pixel), Qt::LeftButton); }
    void Release(QPoint pixel) { Send(QEvent::MouseButtonRelease, At(pixel), Qt::NoButton); }
    // Press at the first pixel, move through the others, release at the last.
    void Drag(std::initializer_list<QPoint> pixels)
    {
        auto it = pixels.begin();
        Press(*it);
        for (++it; it != pixels.end(); ++it) MoveTo(*it);
        Release(*std::prev(pixels.end()));
    }
    void Click(QPoint pixel) { Drag({pixel}); }

    const CFrameImage& Frame(int index = 0) const { return *std::as_const(view_->GetImage()).GetFrame(index); }
    std::vector<std::string> Labels() const { return view_->History().GetUndoLabels(); }

    // Pixels of the frame that differ from `before`, as (x, y) from the top.
    static std::set<std::pair<int, int>> Changed(const Raster& before, const Raster& after)
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < int(after.GetHeight()); ++y)
            for (int x = 0; x < int(after.GetWidth()); ++x)
                if (!SameColour(Pixel(before, x, y), Pixel(after, x, y))) out.insert({x, y});
        return out;
    }
    static std::set<std::pair<int, int>> Square(int left, int top, int right, int bottom)
    {
        std::set<std::pair<int, int>> out;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) out.insert({x, y});
        return out;
    }
    static bool SamePixels(const Raster& a, const Raster& b) { return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && Changed(a, b).empty(); }

    std::unique_ptr<CIconView> view_;
    CIconView::ToolSettings settings_{kRed, kGreen, 1, 0};
    int refreshes_ = 0;
    int zoom_ = 1;
};

// A w x h 24-bit picture in one colour.
inline Raster Plain(uint32_t w, uint32_t h, RgbQuad colour)
{
    Raster r;
    r.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelColor(x, y, colour);
    r.SetFrameRect(RasterRect{0, 0, int32_t(w), int32_t(h)});
    return r;
}

} // namespace vex::test
