/*
 * Shows one row per recovery copy (picture, name, original path and time saved) and keeps row i of
 * the list matched to entries_[i]. Restore reads each chosen copy's file and hands the result to
 * the restore function, and Discard removes the chosen files. Handled rows leave the list and
 * entries_ together, and the dialog accepts once none remain. OfferRecovery prunes the store first
 * and shows the dialog without blocking the frame. Its restore function adopts each file into this
 * program before opening it in a new child window.
 */
#include "shell/RecoveryWindow.h"

#include <algorithm>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/ClipboardFormats.h"
#include "platform/Settings.h"
#include "shell/MainFrame.h"
#include "window/ChildFrame.h"

namespace vex {
namespace {

// Sets both the thumbnail size and the list's icon size.
constexpr int kPictureSide = 48;

// The first frame, fitted into the picture's square; empty when the copy does not read.
QIcon PictureOf(const QString& file)
{
    // The whole copy is read just for its picture, so each file is read once here and again when
    // it is restored.
    RecoveryCopy copy;
    std::string error;
    if (!RecoveryStore::Read(file, copy, error) || copy.image.GetFrameCount() == 0) return QIcon();
    const CFrameImage* frame = copy.image.GetFrame(0);
    if (!frame || !frame->IsValid()) return QIcon();
    QImage picture = ImageOf(*frame);
    // Only larger pictures shrink: a 96×48 frame becomes 48×24, while a 32×32 frame keeps its own
    // size.
    if (picture.width() > kPictureSide || picture.height() > kPictureSide)
        picture = picture.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

QString RecoveryEntryName(const RecoveryCopy& header)
{
    // The name comes from the original path's file name, then the untitled name, then "Untitled".
    if (!header.originalPath.empty()) return QFileInfo(QString::fromStdString(header.originalPath)).fileName();
    if (!header.untitledName.empty()) return QString::fromStdString(header.untitledName);
    return QStringLiteral("Untitled");
}

CRecoveryWindow::CRecoveryWindow(std::vector<RecoveryEntry> entries, RestoreFunction restore, QWidget* parent)
    : QDialog(parent), entries_(std::move(entries)), restoreCopy_(std::move(restore))
{
    setWindowTitle(QStringLiteral("Recovery"));
    setObjectName(QStringLiteral("recoveryWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Vexmira ended without saving these images. Restore them to go on "
                                           "where you left off, or discard them"),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    list_ = new QTreeWidget(this);
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("Image"), QStringLiteral("Original path"), QStringLiteral("Saved")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(kPictureSide, kPictureSide));
    // Rows are added in the order of entries_, so a row number indexes entries_ directly.
    for (const RecoveryEntry& entry : entries_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, RecoveryEntryName(entry.header));
        item->setIcon(0, PictureOf(entry.file));
        item->setText(1, entry.header.originalPath.empty()
                             ? QStringLiteral("(never saved)")
                             : QDir::toNativeSeparators(QString::fromStdString(entry.header.originalPath)));
        // savedAtMs is milliseconds since the epoch, shown in the locale's short date and time
        // form.
        item->setText(2, QLocale().toString(QDateTime::fromMSecsSinceEpoch(entry.header.savedAtMs),
                                            QLocale::ShortFormat));
        item->setToolTip(1, item->text(1));
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    list_->header()->setStretchLastSection(false);
    // The path column takes the spare width, while the name and time columns fit their contents.
    list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Every row starts selected, so pressing Restore at once takes all of them.
    list_->selectAll();
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(QStringLiteral("&Restore"), QDialogButtonBox::AcceptRole);
    discard_ = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
    // Later only rejects the dialog; the copies stay in the store for the next start.
    later_ = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
    restore_->setDefault(true);
    layout->addWidget(buttons);
    connect(restore_, &QPushButton::clicked, this, &CRecoveryWindow::RestoreChosen);
    connect(discard_, &QPushButton::clicked, this, &CRecoveryWindow::DiscardChosen);
    connect(later_, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 320);
}

std::vector<int> CRecoveryWindow::Chosen() const
{
    std::vector<int> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
    // With nothing selected, every row counts as chosen.
    if (rows.empty())
        for (int i = 0; i < list_->topLevelItemCount(); ++i) rows.push_back(i);
    return rows;
}

void CRecoveryWindow::RemoveRows(const std::vector<int>& rows)
{
    // Chosen gives rows in ascending order, and removing from the back keeps the lower indices
    // valid. For rows {1, 3}, row 3 goes first, then row 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        delete list_->takeTopLevelItem(*it);
        entries_.erase(entries_.begin() + *it);
    }
}

void CRecoveryWindow::CloseWhenEmpty()
{
    // Accepting closes the dialog, and the WA_DeleteOnClose set by OfferRecovery then deletes it.
    if (entries_.empty()) accept();
}

void CRecoveryWindow::RestoreChosen()
{
    std::vector<int> done;
    QStringList failed;
    for (int row : Chosen()) {
        // The reference stays valid because no rows are removed until after the loop.
        const RecoveryEntry& entry = entries_[size_t(row)];
        RecoveryCopy copy;
        std::string error;
        // A copy that does not read is reported and stays listed.
        if (!RecoveryStore::Read(entry.file, copy, error)) {
            failed << QStringLiteral("%1: %2").arg(RecoveryEntryName(entry.header), QString::fromStdString(error));
            continue;
        }
        // A missing restore function, or one returning false, also leaves the row listed, but with
        // no message.
        if (restoreCopy_ && restoreCopy_(std::move(copy), entry.file)) done.push_back(row);
    }
    RemoveRows(done);
    if (!failed.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Recovery"),
                             QStringLiteral("These images could not be restored:\n%1").arg(failed.join('\n')));
    // Called after the warning, so the warning still has a parent when it shows.
    CloseWhenEmpty();
}

void CRecoveryWindow::DiscardChosen()
{
    const std::vector<int> rows = Chosen();
    // Rows are dropped from the list whatever Remove does with the file.
    for (int row : rows) RecoveryStore::Remove(entries_[size_t(row)].file);
    RemoveRows(rows);
    CloseWhenEmpty();
}

CRecoveryWindow* OfferRecovery(CMainFrame* frame, RecoveryStore& store)
{
    // Widening to 64 bits before multiplying keeps large limits from overflowing; 512 MB gives
    // 536870912 bytes.
    const uint64_t limit = uint64_t{GetRecoveryLimitMb()} * 1024 * 1024;
    std::vector<RecoveryEntry> entries =
        store.Prune(store.LeftCopies(), QDateTime::currentMSecsSinceEpoch(), kRecoveryMaxAgeMs, limit);
    // Pruning has already happened even when no window is shown.
    if (entries.empty() || !frame) return nullptr;
    // The restore function holds this pointer, so the store must outlive the window.
    RecoveryStore* from = &store;
    auto restore = [frame, from](RecoveryCopy copy, const QString& file) {
        // The copy moves to this program at once: a second program started
        // now does not offer it again.
        const QString adopted = from->Adopt(file);
        // An empty name means the file could not be adopted, and the row stays listed.
        if (adopted.isEmpty()) return false;
        CChildFrame* child = frame->NewWindow(false);
        if (!child || !child->ShowRecovered(std::move(copy), adopted)) return false;
        // Titles are brought up to date at once rather than through the title timer.
        frame->UpdateTitles();
        return true;
    };
    auto* window = new CRecoveryWindow(std::move(entries), restore, frame);
    // Non-modal and deleted on close, so the main frame stays usable while the window is open.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace vex
