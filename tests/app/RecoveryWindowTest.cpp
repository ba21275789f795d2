// The Recovery window over copies an ended program left: what it lists, and
// Restore, Discard and Later on them.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "editing/recovery/RecoveryWriter.h"
#include "editor/IconView.h"
#include "image/ImageType.h"
#include "shell/MainFrame.h"
#include "shell/RecoveryWindow.h"
#include "window/ChildFrame.h"

namespace vex {
namespace {

class RecoveryWindowTest : public test::SettingsFixture {
protected:
    // Both Left and store_ use this folder, so every copy Left writes is one that OfferRecovery
    // will find through store_.
    QString Folder() const { return dir_.filePath(QStringLiteral("recovery")); }

    // A copy of an ended session ("9-gone" holds no lock).
    QString Left(int n, const std::string& path, const std::string& untitled, uint32_t type, int64_t ageMs)
    {
        RecoveryCopy copy;
        copy.originalPath = path;
        copy.untitledName = untitled;
        copy.type = type;
        // The age is measured back from now, so a test controls both the listing order (a smaller
        // age sorts first) and whether a copy falls past kRecoveryMaxAgeMs.
        copy.savedAtMs = QDateTime::currentMSecsSinceEpoch() - ageMs;
        // The copy holds two frames: an 8 by 6 first frame with one coloured pixel and a hotspot
        // at (2, 3), and a second frame copied from it with a delay of 25. Restoring can then be
        // checked frame by frame.
        Raster a;
        a.Create(8, 6, 24, type);
        a.SetPixelColor(1, 1, MakeRgb(10, 20, 30));
        a.SetHotspot(2, 3);
        copy.image.Append(a);
        Raster b(a);
        b.SetFrameDelay(25);
        copy.image.Append(b);
        // The recovery folder may not exist yet in the fresh settings directory, and Write is
        // given a path inside it.
        QDir().mkpath(Folder());
        // n keeps the file names of one test apart, e.g. 9-gone-1.vxrc and 9-gone-2.vxrc.
        const QString file = QDir(Folder()).filePath(QStringLiteral("9-gone-%1.vxrc").arg(n));
        std::string error;
        // EXPECT rather than ASSERT, since the helper returns a value; the store's error text is
        // printed on failure.
        EXPECT_TRUE(store_.Write(file, copy, error)) << error;
        return file;
    }

    // Built from the same path that Folder() returns.
    RecoveryStore store_{dir_.filePath(QStringLiteral("recovery"))};
};

TEST_F(RecoveryWindowTest, ListsTheCopiesAndRestoresTheChosenOneModifiedAtItsPath)
{
    const QString iconPath = dir_.filePath(QStringLiteral("pictures/star.ani"));
    // The cursor copy is a minute old and the untitled one a second old, so the untitled copy is
    // newer and should appear in row 0.
    const QString cursorFile = Left(1, iconPath.toStdString(), "", TypeAni, 60000);
    const QString untitledFile = Left(2, "", "Untitled-7", TypeIco, 1000);
    CMainFrame frame;
    const int windowsBefore = frame.Children().size();
    // QPointer turns null once the window is deleted, which is how the test sees it close.
    QPointer<CRecoveryWindow> window = OfferRecovery(&frame, store_);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Recovery"));
    QTreeWidget* list = window->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Newest first: name, original path, time, and a picture.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Untitled-7"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("(never saved)"));
    EXPECT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("star.ani"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), QDir::toNativeSeparators(iconPath));
    EXPECT_FALSE(list->topLevelItem(1)->text(2).isEmpty());
    EXPECT_FALSE(list->topLevelItem(1)->icon(0).isNull());
    // None of the three button captions may end with a period.
    for (QPushButton* button : {window->RestoreButton(), window->DiscardButton(), window->LaterButton()})
        EXPECT_FALSE(button->text().endsWith(QLatin1Char('.'))) << button->text().toStdString();

    // Only row 1, the animated cursor, is selected, so Restore acts on that copy alone.
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    window->RestoreButton()->click();
    // Restore opens exactly one new child window.
    ASSERT_EQ(frame.Children().size(), windowsBefore + 1);
    CChildFrame* child = frame.Children().back();
    ImageDocument& doc = child->GetDocument();
    // The restored image counts as unsaved, with " *" in its title, yet it keeps the original path
    // and type, and its undo history starts empty.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetTitle().endsWith(QStringLiteral(" *")));
    EXPECT_EQ(doc.GetPathName().value_or(QString()), iconPath);
    EXPECT_EQ(doc.GetFileType(), TypeAni);
    ASSERT_EQ(doc.FrameCount(), 2u);
    EXPECT_EQ(doc.GetImage().GetFrame(0)->GetPixelColor(1, 1), MakeRgb(10, 20, 30));
    EXPECT_EQ(doc.GetImage().GetFrame(1)->GetHotspotY(), 3);
    EXPECT_EQ(doc.GetImage().GetFrameDelay(1), 25u);
    EXPECT_FALSE(doc.History().CanUndo());
    // The copy now belongs to this program, as that window's copy.
    EXPECT_FALSE(QFile::exists(cursorFile));
    EXPECT_TRUE(QFile::exists(child->Recovery().CopyPath()));
    ASSERT_TRUE(window);
    // The restored copy's row is gone while the window stays open for the one that remains.
    ASSERT_EQ(list->topLevelItemCount(), 1);

    // Discard removes the last one and the window closes.
    window->DiscardButton()->click();
    EXPECT_FALSE(QFile::exists(untitledFile));
    // The window closes by deferred deletion, so posted events must be delivered before the
    // QPointer can read null.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);

    // Closing the restored image without saving removes its copy.
    const QString adopted = child->Recovery().CopyPath();
    // Deleting the child's parent widget closes the restored image without saving it.
    delete child->parentWidget();
    EXPECT_FALSE(QFile::exists(adopted));
}

TEST_F(RecoveryWindowTest, LaterKeepsTheCopiesAndOldOnesAreNotOffered)
{
    const QString kept = Left(1, "/nowhere/a.ico", "", TypeIco, 1000);
    // This copy is a minute past kRecoveryMaxAgeMs, so it is not listed and its file is removed
    // when recovery is offered.
    const QString old = Left(2, "/nowhere/b.ico", "", TypeIco, kRecoveryMaxAgeMs + 60000);
    CMainFrame frame;
    QPointer<CRecoveryWindow> window = OfferRecovery(&frame, store_);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->List()->topLevelItemCount(), 1);
    EXPECT_FALSE(QFile::exists(old));
    // Later closes the window but leaves the listed copy's file on disk for a later offer.
    window->LaterButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_TRUE(QFile::exists(kept));

    // Nothing left to offer: no window.
    QFile::remove(kept);
    // With the folder empty, OfferRecovery returns no window at all.
    EXPECT_EQ(OfferRecovery(&frame, store_), nullptr);
}

} // namespace
} // namespace vex
