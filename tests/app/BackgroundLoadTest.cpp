// Pictures read on a worker thread: the editor ends up as after a load on
// the window's thread, a result for a file no longer wanted is dropped, and
// a file that does not read says so in the same message.

#include <cstring>

#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>

#include "editor/IconView.h"
#include "editor/views/EditorStatus.h"
#include "image/MemoryStream.h"
#include "tests/app/EditorTestSupport.h"
#include "window/ChildFrame.h"

namespace vex {
namespace {

using test::AppTest;

class BackgroundLoadTest : public AppTest {
protected:
    QString WritePng(const char* name, uint32_t w, uint32_t h, bool alpha)
    {
        Raster r = test::MakePicture(w, h, 99);
        if (alpha) {
            EXPECT_TRUE(r.AlphaCreate());
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) r.AlphaSet(x, y, uint8_t(x * 7 + y));
        }
        MemoryStream s;
        EXPECT_TRUE(r.Encode(&s, TypePng));
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteBytes(p, s, size_t(s.Size())));
        return p;
    }

    // Runs the event loop until the editor's load on a worker has delivered.
    static bool WaitForLoad(CIconView& view)
    {
        QDeadlineTimer deadline(20000);
        while (view.IsLoading() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !view.IsLoading();
    }
};

bool SameFrames(const CIconView& a, const CIconView& b, std::string& why)
{
    if (a.FrameCount() != b.FrameCount()) {
        why = "frame count " + std::to_string(a.FrameCount()) + " against " + std::to_string(b.FrameCount());
        return false;
    }
    const CEditableImage& ia = a.Document().GetImage();
    const CEditableImage& ib = b.Document().GetImage();
    for (int32_t i = 0; i < ia.GetFrameCount(); ++i) {
        const CFrameImage& fa = *ia.GetFrame(i);
        const CFrameImage& fb = *ib.GetFrame(i);
        if (fa.GetWidth() != fb.GetWidth() || fa.GetHeight() != fb.GetHeight() || fa.GetBpp() != fb.GetBpp() ||
            fa.GetSize() != fb.GetSize() || fa.AlphaIsValid() != fb.AlphaIsValid() ||
            fa.GetTransIndex() != fb.GetTransIndex() || fa.GetFrameDelay() != fb.GetFrameDelay() ||
            fa.GetPlacement().left != fb.GetPlacement().left || fa.GetPlacement().top != fb.GetPlacement().top) {
            why = "frame " + std::to_string(i) + " differs in size, depth, alpha, key or placement";
            return false;
        }
        if (std::memcmp(fa.GetBits(0), fb.GetBits(0), uint64_t{fa.GetEffWidth()} * fa.GetHeight()) != 0) {
            why = "frame " + std::to_string(i) + " differs in its pixels";
            return false;
        }
        for (uint32_t c = 0; c < fa.GetNumColors(); ++c) {
            const RgbQuad pa = fa.GetPaletteColor(uint8_t(c)), pb = fb.GetPaletteColor(uint8_t(c));
            if (std::memcmp(&pa, &pb, sizeof pa) != 0) {
                why = "frame " + std::to_string(i) + " differs in palette entry " + std::to_string(c);
                return false;
            }
        }
        const uint64_t plane = uint64_t{fa.GetWidth()} * fa.GetHeight();
        if (fa.AlphaIsValid() && std::memcmp(fa.AlphaGetPointer(), fb.AlphaGetPointer(), plane) != 0) {
            why = "frame " + std::to_string(i) + " differs in its alpha";
            return false;
        }
    }
    return true;
}

// Every kind of file ends up in the editor as a load on the window's thread
// leaves it: frames, pixels, type, the frame shown, path and title.
TEST_F(BackgroundLoadTest, AWorkerLoadGivesWhatALoadHereGives)
{
    const struct {
        QString path;
        int index;
    } cases[] = {
        {WritePng("plain.png", 40, 30, false), 0},
        {WritePng("alpha.png", 33, 17, true), 0},
        {WriteIcon("three.ico", 3), 2},
        {WriteGif("two.gif", {10, 20}), 1},
    };
    for (const auto& c : cases) {
        CIconView here;
        ASSERT_TRUE(here.SetImage(c.path, nullptr, c.index));
        ASSERT_FALSE(here.IsLoading());

        CIconView worker;
        worker.SetBackgroundLoadBytes(0);
        QSignalSpy finished(&worker, &CIconView::LoadFinished);
        ASSERT_TRUE(worker.SetImage(c.path, nullptr, c.index));
        EXPECT_TRUE(worker.IsLoading()) << c.path.toStdString();
        // The file is named from the start; its frames come later.
        EXPECT_EQ(worker.GetPathName(), c.path);
        EXPECT_FALSE(worker.HasFrames());
        ASSERT_TRUE(WaitForLoad(worker)) << c.path.toStdString();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toString(), c.path);

        std::string why;
        EXPECT_TRUE(SameFrames(worker, here, why)) << c.path.toStdString() << ": " << why;
        EXPECT_EQ(worker.GetCurrentFrame(), here.GetCurrentFrame()) << c.path.toStdString();
        EXPECT_EQ(worker.Document().GetFileType(), here.Document().GetFileType());
        EXPECT_EQ(worker.Document().GetTitle(), here.Document().GetTitle());
        EXPECT_EQ(worker.Document().LoadProblem(), here.Document().LoadProblem());
        EXPECT_FALSE(worker.IsModified());
        // The worker counted the shown frame; the counts are the frame's own.
        const int32_t shown = worker.GetCurrentFrame();
        EXPECT_EQ(worker.Document().Histogram(shown).tables, here.Document().Histogram(shown).tables)
            << c.path.toStdString();
        EXPECT_EQ(worker.HistogramMax(), here.HistogramMax()) << c.path.toStdString();
    }
}

// The person went on to another file (or emptied the editor) before the
// first arrived: its frames never reach the editor.
TEST_F(BackgroundLoadTest, AResultForAFileNoLongerShownIsDropped)
{
    const QString first = WritePng("first.png", 64, 64, false);
    const QString second = WriteIcon("second.ico", 2);
    enum class Then { OpenHere, OpenOnWorker, Empty };
    for (const Then then : {Then::OpenHere, Then::OpenOnWorker, Then::Empty}) {
        CIconView view;
        view.SetBackgroundLoadBytes(0);
        QSignalSpy finished(&view, &CIconView::LoadFinished);
        ASSERT_TRUE(view.SetImage(first));
        ASSERT_TRUE(view.IsLoading());
        if (then == Then::OpenHere) view.SetBackgroundLoadBytes(CIconView::kBackgroundLoadBytes);
        if (then == Then::Empty) view.SetImage(QString());
        else view.SetImage(second);
        // The first file's worker ends and hands over; nothing of it is taken.
        view.SharedDocument()->JoinLoads();
        ASSERT_TRUE(WaitForLoad(view));
        QCoreApplication::processEvents();
        if (then == Then::Empty) {
            EXPECT_FALSE(view.HasFrames());
            EXPECT_FALSE(view.GetPathName().has_value());
        } else {
            EXPECT_EQ(view.FrameCount(), 2u);
            EXPECT_EQ(view.GetPathName(), second);
        }
        for (const QList<QVariant>& signal : finished) EXPECT_NE(signal.at(0).toString(), first);
    }
}

// The document on its own: a reset drops the result on its way.
TEST_F(BackgroundLoadTest, AResetDocumentNeverTakesTheLateFrames)
{
    const QString path = WritePng("late.png", 20, 20, false);
    ImageDocument document;
    int calls = 0;
    document.StartLoad(path, 0, [&calls](int32_t) { ++calls; });
    EXPECT_TRUE(document.IsLoading());
    document.Reset();
    EXPECT_FALSE(document.IsLoading());
    document.JoinLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(document.HasFrames());

    // Left alone, the same load delivers.
    document.StartLoad(path, 0, [&calls](int32_t shown) { calls += 1 + shown; });
    document.JoinLoads();
    QDeadlineTimer deadline(20000);
    while (document.IsLoading() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(document.FrameCount(), 1u);
}

// A file that does not read on the worker tells the same message, in the
// same box, as one read on the window's thread.
TEST_F(BackgroundLoadTest, AFileThatDoesNotReadOnAWorkerSaysTheSame)
{
    const QString empty = Path("empty.png");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString junk = Path("junk.png");
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'Z'));
    }
    const QString gif = WriteGif("cut.gif", {10, 20});
    {
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        file.resize(bytes.size() - 40);
    }
    const auto boxes = [](const CChildFrame& frame) {
        QStringList texts;
        for (const QMessageBox* box : frame.findChildren<QMessageBox*>(QStringLiteral("openProblem")))
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
        return texts;
    };
    for (const QString& path : {empty, junk, gif}) {
        CChildFrame here;
        here.OpenImage(path, 0);
        const QStringList want = boxes(here);
        ASSERT_EQ(want.size(), 1) << path.toStdString();

        CChildFrame frame;
        frame.GetEditor()->SetBackgroundLoadBytes(0);
        frame.OpenImage(path, 0);
        EXPECT_TRUE(frame.GetEditor()->IsLoading());
        // Nothing is told before the worker has read the file.
        EXPECT_TRUE(boxes(frame).isEmpty());
        ASSERT_TRUE(WaitForLoad(*frame.GetEditor()));
        EXPECT_EQ(boxes(frame), want) << path.toStdString();
        EXPECT_EQ(frame.GetEditor()->FrameCount(), here.GetEditor()->FrameCount());
    }
}

// The status bar names the file while it comes and drops the note once it is shown.
TEST_F(BackgroundLoadTest, TheStatusNamesTheFileWhileItLoads)
{
    const QString path = WritePng("named.png", 16, 16, false);
    CIconView view;
    view.SetBackgroundLoadBytes(0);
    CEditorStatus status;
    status.Watch(&view);
    QSignalSpy noted(&status, &CEditorStatus::Noted);
    ASSERT_TRUE(view.SetImage(path));
    EXPECT_EQ(status.NoteText(), QStringLiteral("Loading named.png\u2026"));
    ASSERT_TRUE(WaitForLoad(view));
    EXPECT_TRUE(status.NoteText().isEmpty());
    ASSERT_EQ(noted.count(), 2);
    EXPECT_TRUE(view.HasFrames());
}

} // namespace
} // namespace vex
