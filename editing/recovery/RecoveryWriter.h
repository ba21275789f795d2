#pragma once
// Keeps a recovery copy of one document while it holds unsaved changes: a
// few seconds after the last edit, and at least every half minute while
// edits go on, the frames are written to the recovery folder on a thread of
// their own. The window's thread only takes a copy of the image, which
// shares every frame with the live one until the next edit changes it. No
// copy is taken while workers change the frames or a load is on its way.
// Saving the image, undoing back to its saved state, loading another one or
// closing it removes the copy. The copies of a session together stay within
// a bound: one that would pass it is not written.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include <QObject>
#include <QString>
#include <QTimer>

namespace vex {

class ImageDocument;
class RecoveryStore;
class UiChannel;
struct RecoveryCopy;

class RecoveryWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuietMs = 3000;
    static constexpr int kLongestMs = 30000;

    // `busy` says whether workers are changing the frames now.
    RecoveryWriter(ImageDocument& document, RecoveryStore& store, std::function<bool()> busy,
                   QObject* parent = nullptr);
    ~RecoveryWriter() override;

    void SetDelays(int quietMs, int longestMs);
    // The most this session's copies may take together (0: no bound). A
    // copy that would pass it is not written; the image's earlier copy, if
    // any, stays.
    void SetLimit(uint64_t bytes) { limitBytes_ = bytes; }
    // A copy an ended program left of this image, restored into the
    // document: it stands as the document's copy until the next write.
    void Adopt(const QString& file);
    // The copy's file (it exists once CopyWritten was sent); empty before.
    const QString& CopyPath() const { return path_; }
    // Whether a copy is being written.
    bool Writing() const { return thread_.joinable(); }
    // Takes the copy now instead of at the next timer (tests, measurements).
    void WriteNow() { TakeCopy(); }

signals:
    void CopyWritten(const QString& file);

private:
    void Follow();
    void TakeCopy();
    void WriteEnded(uint64_t generation, bool written);
    void Drop();

    ImageDocument& document_;
    RecoveryStore& store_;
    std::function<bool()> busy_;
    QTimer quiet_;
    QTimer longest_;
    int quietMs_ = kQuietMs;
    int longestMs_ = kLongestMs;
    uint64_t limitBytes_ = 0;
    QString path_;
    // Raised whenever the copy stops being wanted: a write started before
    // that removes what it wrote.
    uint64_t generation_ = 0;
    bool again_ = false;
    std::thread thread_;
    // The image being written; released on this thread once the write ended.
    std::shared_ptr<RecoveryCopy> writing_;
    UiChannel* channel_ = nullptr;
};

} // namespace vex
