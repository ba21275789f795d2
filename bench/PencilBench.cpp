// Pencil feedback over a 256 x 256 frame at zoom 10 with the grid, in a
// 1280 x 1024 window: one mouse move with the button down paints a pixel
// and the canvas repaints only the touched cells. Against it, the same move
// followed by a repaint of the whole window. Not a test: run it by hand.
// vexmira-pencil-bench

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTemporaryDir>

#include "editor/IconView.h"
#include "platform/Settings.h"

namespace {

// Counts what the canvas paints.
class PaintCounter : public QObject {
public:
    int64_t pixels = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += int64_t{r.width()} * r.height();
        return false;
    }
};

void Send(vex::CIconView& view, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

void PencilDrag(benchmark::State& state, bool wholeWindow)
{
    vex::CIconView view;
    vex::Raster frame;
    frame.Create(256, 256, 24);
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) frame.SetPixelColor(x, y, vex::MakeRgb(uint8_t(x), uint8_t(y), 128));
    view.SetImage(QString(), &frame, 0);
    while (view.GetZoom() < 10.0f) view.ZoomIn();
    view.ToggleGrid();
    view.SelectTool(vex::ToolPencil);
    view.resize(1280, 1024);
    view.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    // Back and forth along a row of visible cells, one pixel per move.
    int x = 10, step = 1;
    Send(view, QEvent::MouseButtonPress, QPoint(x * 10 + 5, 505));
    QCoreApplication::processEvents();
    counter.pixels = 0;
    int64_t moves = 0;
    for (auto _ : state) {
        x += step;
        if (x == 110 || x == 10) step = -step;
        Send(view, QEvent::MouseMove, QPoint(x * 10 + 5, 505));
        if (wholeWindow) view.viewport()->update();
        QCoreApplication::processEvents();
        ++moves;
    }
    Send(view, QEvent::MouseButtonRelease, QPoint(x * 10 + 5, 505));
    state.counters["painted_px_per_move"] = moves ? double(counter.pixels) / double(moves) : 0.0;
}

void BM_PencilMoveRepaintsTouchedCells(benchmark::State& state) { PencilDrag(state, false); }
void BM_PencilMoveRepaintsWholeWindow(benchmark::State& state) { PencilDrag(state, true); }
BENCHMARK(BM_PencilMoveRepaintsTouchedCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PencilMoveRepaintsWholeWindow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    vex::SetSettingsFile(settings.filePath("Vexmira.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
