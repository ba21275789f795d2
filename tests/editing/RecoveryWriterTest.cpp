// The recovery writer beside a document: a copy follows unsaved edits, waits
// while workers change the frames, and goes when the image is saved or
// closed. Also the figure of how long the window's thread is held while a
// large image is copied (printed, never asserted: it depends on the machine).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "editing/EditingFixtures.h"
#include "editing/ImageDocument.h"
#include "editing/recovery/RecoveryCopy.h"
#include "editing/recovery/RecoveryStore.h"
#include "editing/recovery/RecoveryWriter.h"
#include "image/ImageType.h"

namespace vex {
namespace {

// Runs the event loop until `done`; generous for sanitizer builds.
bool SpinUntil(const std::function<bool()>& done, int deadlineMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

RgbQuad PixelInCopy(const QString& file, int64_t x, int64_t y)
{
    RecoveryCopy copy;
    std::string error;
    EXPECT_TRUE(RecoveryStore::Read(file, copy, error)) << error;
    if (copy.image.GetFrameCount() == 0) return RgbQuad{};
    return copy.image.GetFrame(0)->GetPixelColor(x, y);
}

TEST(RecoveryWriter, CopyFollowsEditsWaitsForWorkersAndGoesWithSaveAndClose)
{
    QTemporaryDir dir;
    RecoveryStore store(dir.filePath(QStringLiteral("recovery")));
    ImageDocument doc;
    std::vector<Raster> pictures;
    pictures.push_back(test::Filled(16, 16, MakeRgb(200, 0, 0)));
    doc.LoadPictures(std::move(pictures));
    const QString target = dir.filePath(QStringLiteral("red.bmp"));
    doc.SetPathName(target, true);
    doc.SetFileType(TypeBmp);
    bool busy = false;
    int busyAsked = 0;
    auto writer = std::make_unique<RecoveryWriter>(doc, store, [&] {
        ++busyAsked;
        return busy;
    });
    writer->SetDelays(10, 100);
    int written = 0;
    QObject::connect(writer.get(), &RecoveryWriter::CopyWritten, [&written] { ++written; });

    // An edit marks the image modified: a copy follows.
    doc.GetImage().GetFrame(0)->SetPixelColor(1, 1, MakeRgb(0, 0, 255));
    doc.SetModified(true);
    doc.ReportFramesEdited(0);
    ASSERT_TRUE(SpinUntil([&] { return written == 1; }));
    const QString file = writer->CopyPath();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(PixelInCopy(file, 1, 1), MakeRgb(0, 0, 255));
    {
        RecoveryCopy copy;
        std::string error;
        ASSERT_TRUE(RecoveryStore::Read(file, copy, error)) << error;
        EXPECT_EQ(QString::fromStdString(copy.originalPath), target);
        EXPECT_EQ(copy.type, TypeBmp);
    }

    // Workers at work: the copy waits and is taken once they are done.
    busy = true;
    const int askedBefore = busyAsked;
    doc.GetImage().GetFrame(0)->SetPixelColor(2, 2, MakeRgb(0, 255, 0));
    doc.ReportFramesEdited(0);
    ASSERT_TRUE(SpinUntil([&] { return busyAsked >= askedBefore + 2; }));
    EXPECT_EQ(written, 1);
    busy = false;
    ASSERT_TRUE(SpinUntil([&] { return written == 2; }));
    EXPECT_EQ(PixelInCopy(file, 2, 2), MakeRgb(0, 255, 0));

    // Saved: the copy goes.
    ASSERT_EQ(doc.SaveImageAs(target, TypeBmp, 0, false, false), kSaved);
    ASSERT_TRUE(SpinUntil([&] { return !writer->Writing(); }));
    EXPECT_FALSE(QFile::exists(file));

    // Modified again, then closed without saving: the copy goes too.
    doc.GetImage().GetFrame(0)->SetPixelColor(3, 3, MakeRgb(0, 0, 0));
    doc.SetModified(true);
    doc.ReportFramesEdited(0);
    ASSERT_TRUE(SpinUntil([&] { return written == 3; }));
    EXPECT_TRUE(QFile::exists(file));
    writer.reset();
    EXPECT_FALSE(QFile::exists(file));
}

// The copies of one session together stay within the bound: a copy that
// would pass it is not written, and is once another copy has gone.
TEST(RecoveryWriter, CopiesOfASessionStayWithinTheirBound)
{
    QTemporaryDir dir;
    RecoveryStore store(dir.filePath(QStringLiteral("recovery")));
    ImageDocument first, second;
    std::vector<std::unique_ptr<RecoveryWriter>> writers;
    std::vector<int> written(2, 0);
    for (ImageDocument* doc : {&first, &second}) {
        std::vector<Raster> pictures;
        pictures.push_back(test::Filled(200, 200, MakeRgb(0, 90, 0)));
        doc->LoadPictures(std::move(pictures));
        writers.push_back(std::make_unique<RecoveryWriter>(*doc, store, nullptr));
        writers.back()->SetDelays(10, 100);
        // Room for one copy of a 200 x 200 picture (120,000 bytes of pixels), not two.
        writers.back()->SetLimit(200000);
        const size_t n = writers.size() - 1;
        QObject::connect(writers.back().get(), &RecoveryWriter::CopyWritten, [&written, n] { ++written[n]; });
    }
    const auto edit = [](ImageDocument& doc, uint8_t red) {
        doc.GetImage().GetFrame(0)->SetPixelColor(1, 1, MakeRgb(red, 0, 0));
        doc.SetModified(true);
        doc.ReportFramesEdited(0);
    };
    edit(first, 10);
    ASSERT_TRUE(SpinUntil([&] { return written[0] == 1; }));
    edit(second, 20);
    ASSERT_TRUE(SpinUntil([&] { return !writers[1]->Writing() && !writers[1]->CopyPath().isEmpty(); }));
    ASSERT_TRUE(SpinUntil([&] { return !writers[1]->Writing(); }));
    EXPECT_EQ(written[1], 0);
    EXPECT_FALSE(QFile::exists(writers[1]->CopyPath()));
    EXPECT_TRUE(QFile::exists(writers[0]->CopyPath()));

    // The first image closed: its copy goes, and the second's next copy fits.
    writers[0].reset();
    edit(second, 30);
    ASSERT_TRUE(SpinUntil([&] { return written[1] == 1; }));
    EXPECT_EQ(PixelInCopy(writers[1]->CopyPath(), 1, 1), MakeRgb(30, 0, 0));
}

TEST(RecoveryWriter, RestoredImageIsModifiedWithHistoryStartingThere)
{
    QTemporaryDir dir;
    RecoveryCopy copy;
    copy.originalPath = dir.filePath(QStringLiteral("cursor.ani")).toStdString();
    copy.type = TypeAni;
    copy.image.Append(test::Filled(8, 8, MakeRgb(1, 2, 3)));
    copy.image.Append(test::Filled(8, 8, MakeRgb(4, 5, 6)));
    copy.image.GetFrame(1)->SetHotspot(3, 4);
    copy.image.GetFrame(1)->SetFrameDelay(17);
    ImageDocument doc;
    doc.TakeRecovered(copy.image, QString::fromStdString(copy.originalPath), copy.type);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetTitle().endsWith(QStringLiteral(" *")));
    EXPECT_EQ(doc.GetPathName().value_or(QString()), QString::fromStdString(copy.originalPath));
    EXPECT_EQ(doc.GetFileType(), TypeAni);
    EXPECT_EQ(doc.FrameCount(), 2u);
    EXPECT_EQ(doc.GetImage().GetFrameDelay(1), 17u);
    EXPECT_FALSE(doc.History().CanUndo());
    // An edit undone leads back to the restored state, which is still on no disk.
    ASSERT_TRUE(doc.History().PushUndo(doc.GetImage(), "Pencil", false));
    doc.GetImage().GetFrame(0)->SetPixelColor(0, 0, MakeRgb(9, 9, 9));
    ASSERT_TRUE(doc.History().Undo(doc.GetImage()));
    doc.ReportHistoryMoved();
    EXPECT_TRUE(doc.IsModified());

    // Without a path it is an untitled image.
    ImageDocument untitled;
    untitled.TakeRecovered(copy.image, std::nullopt, TypeIco);
    EXPECT_TRUE(untitled.UntitledName().startsWith(QStringLiteral("Untitled-")));
    EXPECT_TRUE(untitled.IsModified());
}

// The figure: the longest pause of the event loop while copies of a
// 4000 x 3000 image are taken and written, against the same time without.
TEST(RecoveryWriterGap, LongestEventLoopGapWhileALargeImageIsCopied)
{
    QTemporaryDir dir;
    RecoveryStore store(dir.filePath(QStringLiteral("recovery")));
    ImageDocument doc;
    {
        Raster big;
        ASSERT_TRUE(big.Create(4000, 3000, 24, TypePng));
        for (uint32_t y = 0; y < 3000; ++y) {
            uint8_t* row = big.GetBits(y);
            for (uint32_t i = 0; i < big.GetEffWidth(); ++i) row[i] = uint8_t(i * 7 + y);
        }
        std::vector<Raster> pictures;
        pictures.push_back(std::move(big));
        doc.LoadPictures(std::move(pictures));
    }
    doc.SetModified(true);

    // A 1 ms timer: the longest time between two of its ticks is the
    // longest the window could not answer.
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    const auto startTicking = [&] {
        longest = 0;
        sinceTick.start();
        tick.start();
    };

    RecoveryWriter writer(doc, store, nullptr);
    writer.SetDelays(1000000, 1000000); // only WriteNow writes
    int written = 0;
    QObject::connect(&writer, &RecoveryWriter::CopyWritten, [&written] { ++written; });
    constexpr int kCopies = 3;
    QElapsedTimer run;
    qint64 snapshotLongest = 0;
    startTicking();
    run.start();
    // Each edit as the editor makes it: an undo entry first, so the edit
    // copies the frame it changes in both runs alike.
    const auto edit = [&doc](int i, int row) {
        ASSERT_TRUE(doc.History().PushUndo(doc.GetImage(), "Pencil", false));
        doc.GetImage().GetFrame(0)->SetPixelColor(i, row, MakeRgb(uint8_t(i), uint8_t(row), 0));
    };
    for (int i = 0; i < kCopies; ++i) {
        edit(i, 0);
        QElapsedTimer call;
        call.start();
        writer.WriteNow();
        snapshotLongest = std::max(snapshotLongest, call.elapsed());
        ASSERT_TRUE(SpinUntil([&] { return written == i + 1; }));
    }
    const qint64 withRecovery = longest;
    const qint64 span = run.elapsed();
    tick.stop();

    // The same edits in the same time, without copies.
    startTicking();
    run.restart();
    for (int i = 0; i < kCopies; ++i) {
        edit(i, 1);
        const qint64 until = span * (i + 1) / kCopies;
        SpinUntil([&] { return run.elapsed() >= until; });
    }
    const qint64 without = longest;
    tick.stop();

    std::printf("recovery gap: %d copies of a 4000 x 3000 24-bit image in %lld ms; longest event-loop gap %lld ms "
                "with the copies (taking the copy on the window's thread: at most %lld ms), %lld ms without\n",
                kCopies, static_cast<long long>(span), static_cast<long long>(withRecovery),
                static_cast<long long>(snapshotLongest), static_cast<long long>(without));
    std::fflush(stdout);
    // The last copy holds the last edit.
    EXPECT_EQ(PixelInCopy(writer.CopyPath(), kCopies - 1, 0), MakeRgb(kCopies - 1, 0, 0));
}

} // namespace
} // namespace vex
