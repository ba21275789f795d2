#pragma once
// The document of one image: its frames, its undo history, the state it was
// last saved in, its path, its type and its modified mark, with loading and
// saving. Every view of the image (the canvas, the frame strip, the pages)
// reads it and follows its signals; the edit executor changes it and reports
// the change here.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>

#include "editing/EditableImage.h"
#include "editing/FrameHistogram.h"
#include "editing/UndoHistory.h"
#include "image/files/FrameReader.h"

namespace vex {

class UiChannel;

// Window title, document name, new-file name, filter, extension, file type
// id and file type name of the single document type.
inline constexpr const char* kDocumentTemplate = "\nVexmi\nVexmi\n\n\nVexmira.Document\nVexmi Document";

// Codes of SaveImageAs and ValidateForFormat.
enum SaveCode : int {
    kSaved = 0,
    kSaveWriteFailed = 2,
    kSaveCannotCreate = 3,
    kSaveTooLarge = 4,
    kSaveBadDepth = 5,
    kSaveNeedsGreyOrRgb = 6,
    kSaveNeedsRgb = 7,
    kSaveNoPalette = 8,
    kSaveUnsupported = 9,
    kSaveNoMultiPage = 10,
    kSaveDepthTooLarge = 11,
    kSaveCancelled = 12, // the multi-frame question was cancelled: nothing written
};
// The message of a refusal (caption "The image cannot be saved").
QString SaveRefusalText(int code);
// The same with the format's limit and the frame's own numbers, where the
// refusal is about a size or a depth.
QString SaveRefusalText(int code, uint32_t type, const Raster* frame);

// The stored copy of a path as the title shows it: a backslash directly after
// another one is dropped (not at the first position), and the first
// character and every one after a backslash or a space is upper-cased.
QString NormalisePathForTitle(const QString& path);

// Reads every frame of `path` as the editor loads it. The content decides
// the kind before the name, as for the tiles of the file list: a program or
// library (its images of icon group `frameIndex`), an animated cursor, an X
// cursor or an icon or cursor file is read as one whatever its name; any
// other file by the type its name gives, and a name without an image type's
// extension as a program or library. Returns the type decided (TypeUnknown
// for a program).
uint32_t ReadEditorFrames(const QString& path, int frameIndex, FrameList& frames);

// Whether the type read by ReadEditorFrames is a program's icon group.
bool IsProgramType(uint32_t type);

// Everything a load reads from a file before the document takes it: made
// by ReadForEditor on any thread, taken by the document on its own.
struct LoadedImage {
    QString path;
    FrameList frames;
    uint32_t type = 0;
    int32_t shown = 0; // the frame to show
    QString problem;   // as LoadProblem
    // The shown frame's counts, where the reader counted them (a worker
    // does, so a large picture is not counted on the window's thread).
    std::optional<HistogramCounts> histogram;
};
// Reads `path` as ImageDocument::Load does; touches no shared state.
LoadedImage ReadForEditor(const QString& path, int frameIndex);

class ImageDocument : public QObject {
    Q_OBJECT
public:
    // What a save tells the user: a refusal, a failed write and the note
    // that frames are not on disk (shown, the answer ignored), and the
    // question whether every frame is saved (Yes, No or Cancel).
    enum class Notice { Refusal, WriteError, AllFramesQuestion, FramesNotOnDisk };
    enum class Answer { No, Yes, Cancel };
    using NoticeFunction = std::function<Answer(Notice notice, const QString& text, const QString& caption)>;

    ImageDocument();
    ~ImageDocument() override;

    // A new document: not modified, no path, the default title.
    void OnNewDocument(int number);

    // ---- image, history and saved state ----
    CEditableImage& GetImage() { return image_; }
    const CEditableImage& GetImage() const { return image_; }
    const CEditableImage& GetSavedImage() const { return savedImage_; }
    CUndoHistory& History() { return history_; }
    const CUndoHistory& History() const { return history_; }
    uint32_t FrameCount() const { return uint32_t(image_.GetFrameCount()); }
    bool HasFrames() const { return image_.GetFrameCount() > 0; }
    // The counts of frame `frame` (empty where there is none), counted once
    // per change of the frame.
    const HistogramCounts& Histogram(int32_t frame) const;
    // The canvas size: the frames' extents, raised to the selection's far corner.
    void GetCanvasSize(int32_t& width, int32_t& height) const;
    // Flattened copy of frame i for saving and printing; none without pixels.
    std::unique_ptr<CFrameImage> RenderFrame(int32_t index) const;
    // The saved history position becomes `position`, which is 0 right after
    // a load or the current position after a save; the saved image a copy
    // of `image`, or empty.
    void MarkSavePoint(uint32_t position, const CEditableImage* image);
    // Trimming can drop the saved state: the image then counts as modified.
    void SetHistoryLimit(uint32_t limit);

    // ---- path, type, modified mark and title ----
    void SetPathName(const std::optional<QString>& path, bool refreshTitle);
    const std::optional<QString>& GetPathName() const { return path_; }
    // The path as the title shows it.
    const std::optional<QString>& GetDisplayPath() const { return displayPath_; }
    uint32_t GetFileType() const { return fileType_; }
    void SetFileType(uint32_t type) { fileType_ = type; }
    bool IsModified() const { return modified_; }
    // Also refreshes the title.
    void SetModified(bool modified);
    void UpdateTitle();
    const QString& GetTitle() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    // An image made in the program (New, pasted or scanned as a new image)
    // is "Untitled-N" until a save gives it a path; N counts up per session.
    void NameUntitled();
    // "Untitled-N", or empty for an image read from a file or never named.
    const QString& UntitledName() const { return untitledName_; }

    // ---- loading ----
    // Empties the document for a load: no frames, history, path or type.
    // No view hears of it: the load that follows tells them once.
    void Reset();
    // Reads every frame of `path` (none for an empty path) and appends
    // `extraFrame` when it has pixels; the frames become the image and its
    // saved state. For a program or library `frameIndex` names an icon
    // group. Returns the frame to show: `frameIndex`, or 0 for a program.
    int32_t Load(const QString& path, const Raster* extraFrame, int frameIndex);
    // Why the last Load read no frame or not every frame, naming the file;
    // empty when it read them all.
    const QString& LoadProblem() const { return loadProblem_; }
    // The pictures become the frames of an image without a path; a `named`
    // one that got frames is "Untitled-N" (NameUntitled) before its views
    // hear of it.
    void LoadPictures(std::vector<Raster> pictures, bool named = false);
    // Load on a worker thread: the document takes the path (and its title)
    // at once and the frames when they are read, on this thread, then calls
    // `done` with the frame to show. Any later Reset or load drops a result
    // still on its way; `done` is then never called. Gives the same
    // document as Load.
    void StartLoad(const QString& path, int frameIndex, std::function<void(int32_t shown)> done);
    // A recovered image becomes the document's: its frames, path and type,
    // marked modified, with an undo history that starts here and no saved
    // state (none of it is on disk). Without a path it is named "Untitled-N".
    void TakeRecovered(CEditableImage image, const std::optional<QString>& path, uint32_t type);
    // Whether a StartLoad has not yet delivered.
    bool IsLoading() const { return loading_; }
    // Waits for every load thread (tests, shutting down).
    void JoinLoads();

    // ---- saving ----
    void SetNotices(NoticeFunction notices) { notices_ = std::move(notices); }
    // Writes the image as `type`; a SaveCode. A type that holds every frame
    // gets every frame without a question; into a type that holds one, an
    // image of several frames asks first (Yes: all of them, which is refused;
    // No: frame `currentFrame` alone; Cancel: nothing). A save that
    // succeeded takes the path and type and clears the modified mark, except
    // a one-frame save of several frames: that keeps the mark and says that
    // the other frames are not on disk. A refused or failed save leaves the
    // file and the document as they were.
    int SaveImageAs(const QString& path, uint32_t type, int32_t currentFrame, bool showMessages,
                    bool allFramesWithoutAsking);
    // The format check of one frame; a SaveCode.
    int ValidateForFormat(uint32_t type, int32_t frame, bool showMessages);
    // Whether the image may be written back to its own path in its own
    // type (not a program's icon, a metafile or a one-frame animated cursor).
    bool CanSaveInPlace() const;
    // Whether the last save wrote one frame of several: the others are on no
    // disk until a save writes them all (or a load replaces them).
    bool FramesOffDisk() const { return framesOffDisk_; }

    // ---- what the edit executor reports ----
    // An edit (its undo label) or another change could not get the memory it
    // needed and left the image as it was: said once, naming the image.
    void ReportOutOfMemory(const QString& action);
    // The frame (-1: every frame) was changed by an edit.
    void ReportFramesEdited(int32_t frame);
    // The history moved the image (undo, redo): the modified mark follows it.
    void ReportHistoryMoved();

signals:
    void TitleChanged(const QString& title);
    // An edit changed frame `frame` (-1: every frame).
    void FramesEdited(int frame);
    // Undo or redo replaced the image.
    void HistoryMoved();
    // The frames were replaced as a whole: a load took its frames (or began,
    // the document empty until they come) or pictures became the image.
    // `shown` is the frame the load names to show. Changed(-1) follows at
    // once, so the editor chooses its frame before the other views read it.
    void Replaced(int shown);
    // Any change of the frames: a load, an edit (its frame, -1 for every
    // frame), a move in the history (-1). Views that only show the image
    // follow this one; the frame shown is the editor's.
    void Changed(int frame);
    // The image was written to `path`.
    void Saved(const QString& path);

private:
    int CheckFrame(uint32_t type, int32_t index) const;
    int ValidateFrame(const QString& path, uint32_t type, int32_t frame, bool showMessages);
    int ValidateAllFrames(const QString& path, uint32_t type, bool showMessages);
    // `frame` is named as the failing one of a list (-1: none); `checked` is
    // the frame whose numbers the message gives.
    void ShowSaveRefusal(int code, int32_t frame, const QString& path, uint32_t type, int32_t checked);
    void ShowWriteError(const QString& path, const std::string& reason);
    Answer Notify(Notice notice, const QString& text, const QString& caption);
    // Appends the frames; `counts`, where given, are those of
    // frames[seedFrame], counted by the reader.
    void TakeFrames(FrameList& frames, const std::optional<HistogramCounts>& counts = std::nullopt,
                    int32_t seedFrame = 0);
    int32_t TakeLoaded(LoadedImage& loaded, const Raster* extraFrame);
    void JoinEndedLoads(bool all);

    CEditableImage image_;
    CEditableImage savedImage_;
    CUndoHistory history_;
    bool modified_ = false;
    bool framesOffDisk_ = false;
    QString loadProblem_;
    std::optional<QString> path_;
    std::optional<QString> displayPath_;
    uint32_t fileType_ = 0;
    QString title_;
    QString untitledName_;
    NoticeFunction notices_;
    // The last frame counted (-1: none) and its counts.
    mutable int32_t histogramFrame_ = -1;
    mutable HistogramCounts histogram_;

    // Loads on workers: each result carries the generation it was started
    // in and is taken only while that is still the current one.
    struct LoadThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    uint64_t loadGeneration_ = 0;
    bool loading_ = false;
    std::vector<LoadThread> loadThreads_;
    UiChannel* channel_ = nullptr;
};

} // namespace vex
