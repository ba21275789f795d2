#pragma once
// The child window of the main frame: the browser panes and the editor with
// its rulers in nested splitters, and the command target for every editor
// command.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QListWidget>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "window/ChildCommands.h"
#include "platform/CommandTarget.h"
#include "platform/Prompt.h"

class QSplitter;

namespace vex {

class CIconView;
class ImageDocument;
class CRulerSplitter;
class CMyShellTreeView;
class CMyShellIconListView;
class CMultiImageView;
class CGeneralInfoBar;
class CSizeStrip;
class RecoveryWriter;
struct RecoveryCopy;

// Pane sizes of the three splitters, as stored under "Config\Display\Splitters".
struct SplitterSizes {
    int basic0 = 0;   // "basic.0.cx": folder tree
    int basic1 = 0;   // "basic.1.cx": right column
    int basicLR0 = 0; // "basicLR.0.cx": editor with rulers
    int basicLR1 = 0; // "basicLR.1.cx": frame strip
    int basicTB0 = 0; // "basicTB.0.cy": file list
    int basicTB1 = 0; // "basicTB.1.cy": editor and frame strip

    friend bool operator==(const SplitterSizes&, const SplitterSizes&) = default;
};

// The sizes a child window of width w and height h starts with.
SplitterSizes DefaultSplitterSizes(int w, int h);

// Smallest size of a splitter pane (the rulers are not splitter panes).
inline constexpr int kMinPaneSize = 100;

// ---- the Save As flow (window/ChildFrame_Save.cpp) ----

// One entry of the save dialog: a writable format (or all of them, first),
// the extension a name without one gets, and the format's type.
struct SaveFilter {
    QString filter;
    QString extension;
    uint32_t type = 0;
};
// Every writable format, in the order of the open dialog's filter list.
const std::vector<SaveFilter>& SaveDialogFilters();

// What the save dialog starts with, and what the user chose.
struct SaveDialogRequest {
    QString folder;          // the file list's folder
    QString name;            // the current path, or empty
    QStringList filters;     // SaveDialogFilters, in order
    QStringList extensions;  // the default extension of each filter
    int selectedFilter = 0;  // the filter of the image's type, else all formats
};
struct SaveDialogAnswer {
    QString fileName;
    int filter = 0; // index into the request's filters
};
// Shows the save dialog; none when cancelled. Tests answer without a dialog.
using SaveDialogFunction = std::function<std::optional<SaveDialogAnswer>(QWidget* parent, const SaveDialogRequest&)>;
std::optional<SaveDialogAnswer> ShowSaveDialog(QWidget* parent, const SaveDialogRequest& request);

// Results of the Save As flow: the dialog was cancelled; saved, or the user
// chose to continue after an error; an error and the user chose to stop, or
// no editor.
enum SaveAsResult : int { kSaveAsCancelled = 0, kSaveAsDone = 1, kSaveAsStopped = 2 };

struct SaveAsSetup {
    QString folder;             // the file list's folder
    QWidget* parent = nullptr;  // owner of the dialog
    SaveDialogFunction dialog;  // ShowSaveDialog unless replaced
    PromptFunction prompt;      // the message without an editor
};
// Save As on `editor`. `saveCode`, when given, receives SaveImageAs's code
// (-1 when nothing was saved: no editor or the dialog cancelled).
int RunSaveAs(CIconView* editor, const SaveAsSetup& setup, int* saveCode = nullptr);

class CChildFrame : public QWidget, public CommandTarget {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    // Splitter sizes from / to "Config\Display\Splitters".
    void RestoreSplitterSizes();
    void SaveSplitterSizes();
    // The sizes the splitters have now.
    SplitterSizes CurrentSplitterSizes() const;

    // Shows `folder` in the browser and selects `fileName` there (which opens
    // it); an empty name selects the first tile. With `loadFile` false a file
    // the editor already holds is selected without being loaded again.
    void NavigateTo(const QString& folder, const QString& fileName, bool loadFile = true);
    // The folder the browser shows, and the file name (without folder) of the
    // image in the editor.
    QString CurrentFolder() const;
    QString CurrentFileName() const;

    // Loads `path` (frame or icon `index`) into the editor; the tool sheet
    // is then built again for the new image. A big picture comes later,
    // from a worker: its problem, if any, is told then.
    bool OpenImage(const QString& path, int index);
    // The main frame's General Info Bar, whose tool sheet shows this
    // window's image while it is active; none in a window on its own.
    void SetInfoBar(CGeneralInfoBar* bar);
    CGeneralInfoBar* InfoBar() const;
    CIconView* GetEditor();
    // The browser panes; null where a test put another widget in their place.
    CMyShellTreeView* FolderTree() const { return tree_; }
    CMyShellIconListView* FileList() const { return list_; }
    CMultiImageView* FrameStrip() const { return strip_; }
    CRulerSplitter* GetRulerSplitter() { return rulers_; }
    // Every frame at 1:1 beside the canvas.
    CSizeStrip* SizeStrip() const { return sizeStrip_; }
    QSplitter* OuterSplitter() const { return outer_; }
    QSplitter* RightSplitter() const { return right_; }
    QSplitter* LowerSplitter() const { return lower_; }
    // The document of the image: the window owns it, its editor shows it
    // and the other views of the image (the frame strip, the size strip,
    // the test cursor window) read it and follow its changes.
    ImageDocument& GetDocument() { return *document_; }
    const std::shared_ptr<ImageDocument>& SharedDocument() const { return document_; }

    // Asks to save a modified image; false when the user cancelled.
    bool ConfirmSaveChanges();

    // The recovery copy of this window's image (window/ChildFrame_Recovery.cpp).
    RecoveryWriter& Recovery() { return *recovery_; }
    // A copy an ended program left becomes this window's image; `file` is
    // the copy, which now belongs to this window.
    bool ShowRecovered(RecoveryCopy copy, const QString& file);

    // Command 32786: the image goes back to its file when it can, else
    // through Save As. SaveImageAs's code, or Save As's result.
    int Save();
    // Commands 32780 (Save As, Export): a SaveAsResult.
    int SaveAs(int* saveCode = nullptr);
    void SetSaveDialog(SaveDialogFunction dialog) { saveDialog_ = std::move(dialog); }
    // Called when the window becomes active.
    void OnActivate();

    // Every command the child frame handles, one row each.
    static const ChildCommandRows& Commands();
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    // The enable rule of the id's row on this frame's editor, whether or not
    // the command is built yet; false for ids without a row.
    bool CommandRuleEnabled(int id);

    // A toolbar button's drop-down arrow was clicked; `below` is the
    // button's bottom-left corner on the screen. False for ids without one.
    bool OnDropDown(int id, QPoint below);
    // The open history list (undo or redo), or none.
    QListWidget* HistoryPopup() const { return historyPopup_; }
    // Runs the history list's entry k (k + 1 steps) and closes the list.
    void ChooseHistoryEntry(int k);

    // The tree walks to its folder again, which reloads the list; the file
    // in the editor stays selected.
    void RefreshFolder();

signals:
    // A file or folder was dropped on the folder tree: the main frame opens it.
    void pathDropped(const QString& path);
    // The editor saved a file outside the folder the list shows: the main
    // frame shows it in this window's browser.
    void showSavedFileRequested(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The frame and its editor, or none without an editor.
    std::optional<ChildCommandContext> CommandContext();
    void WireBrowser();
    void StartRecovery();
    // Walks the tree to folder, whose file list then selects fileName.
    void ShowInBrowser(const QString& folder, const QString& fileName);
    void OpenFromList(const QString& path, int index);
    // The file list refreshes the saved file's tiles and selects it without
    // loading it again; a file elsewhere goes to the main frame.
    void OnFileSaved(const QString& path);

    std::shared_ptr<ImageDocument> document_;
    QString folder_;
    QString fileName_;
    QSplitter* outer_ = nullptr;
    QSplitter* right_ = nullptr;
    QSplitter* lower_ = nullptr;
    CRulerSplitter* rulers_ = nullptr;
    CSizeStrip* sizeStrip_ = nullptr;
    RecoveryWriter* recovery_ = nullptr;
    CIconView* editor_ = nullptr;
    CMyShellTreeView* tree_ = nullptr;
    CMyShellIconListView* list_ = nullptr;
    CMultiImageView* strip_ = nullptr;
    // The file already in the editor that the list will select next: its
    // open request is not a reason to load it again.
    std::optional<std::pair<QString, int>> alreadyOpen_;
    // The file OpenImage asked the editor for, until its load ends.
    std::optional<std::pair<QString, int>> openRequest_;
    void ImageOpened(const QString& path);
    SaveDialogFunction saveDialog_;
    QPointer<QListWidget> historyPopup_;
    QPointer<CGeneralInfoBar> infoBar_;
    bool historyIsUndo_ = true;
};

} // namespace vex
