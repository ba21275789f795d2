#pragma once
// The Recovery window: at start-up it lists the images an ended program left
// unsaved (picture, name, original path, time) and restores or discards the
// chosen ones; Later keeps them for the next start. It does not hold up the
// main window.

#include <functional>
#include <vector>

#include <QDialog>

#include "editing/recovery/RecoveryStore.h"

class QPushButton;
class QTreeWidget;

namespace vex {

class CMainFrame;

class CRecoveryWindow : public QDialog {
    Q_OBJECT
public:
    // Opens a recovered copy (its file, read whole) in a window of its own;
    // false when it could not.
    using RestoreFunction = std::function<bool(RecoveryCopy copy, const QString& file)>;

    CRecoveryWindow(std::vector<RecoveryEntry> entries, RestoreFunction restore, QWidget* parent = nullptr);

    QTreeWidget* List() const { return list_; }
    QPushButton* RestoreButton() const { return restore_; }
    QPushButton* DiscardButton() const { return discard_; }
    QPushButton* LaterButton() const { return later_; }
    // The copies still listed.
    const std::vector<RecoveryEntry>& Entries() const { return entries_; }

    // The chosen copies (every one when none is chosen) are opened, or removed.
    void RestoreChosen();
    void DiscardChosen();

private:
    std::vector<int> Chosen() const;
    void RemoveRows(const std::vector<int>& rows);
    void CloseWhenEmpty();

    std::vector<RecoveryEntry> entries_;
    RestoreFunction restoreCopy_;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
    QPushButton* discard_ = nullptr;
    QPushButton* later_ = nullptr;
};

// The name a copy is listed under: the file name of its original path, else
// its untitled name.
QString RecoveryEntryName(const RecoveryCopy& header);

// At start-up: drops copies of ended programs older than 14 days or beyond
// the size setting, and when any remain shows the Recovery window over
// `frame` (restored images open in new windows of it). Returns the window,
// or null when there was nothing to offer.
CRecoveryWindow* OfferRecovery(CMainFrame* frame, RecoveryStore& store);

} // namespace vex
