#include "editing/recovery/RecoveryWriter.h"

#include <algorithm>

#include <QDateTime>

#include "editing/ImageDocument.h"
#include "editing/recovery/RecoveryCopy.h"
#include "editing/recovery/RecoveryStore.h"
#include "platform/UiChannel.h"

namespace vex {
namespace {

// How soon a copy is tried again when workers held it back.
constexpr int kRetryMs = 500;

} // namespace

RecoveryWriter::RecoveryWriter(ImageDocument& document, RecoveryStore& store, std::function<bool()> busy,
                               QObject* parent)
    : QObject(parent), document_(document), store_(store), busy_(std::move(busy))
{
    channel_ = new UiChannel(this);
    quiet_.setSingleShot(true);
    longest_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &RecoveryWriter::TakeCopy);
    connect(&longest_, &QTimer::timeout, this, &RecoveryWriter::TakeCopy);
    connect(&document_, &ImageDocument::Changed, this, &RecoveryWriter::Follow);
    connect(&document_, &ImageDocument::TitleChanged, this, &RecoveryWriter::Follow);
    connect(&document_, &ImageDocument::Saved, this, &RecoveryWriter::Follow);
}

RecoveryWriter::~RecoveryWriter()
{
    // Closing the image, whether saved or not, leaves no copy behind.
    if (thread_.joinable()) thread_.join();
    writing_.reset();
    store_.Remove(path_);
}

void RecoveryWriter::SetDelays(int quietMs, int longestMs)
{
    quietMs_ = quietMs;
    longestMs_ = longestMs;
}

void RecoveryWriter::Adopt(const QString& file)
{
    if (file.isEmpty()) return;
    if (!path_.isEmpty() && path_ != file) store_.Remove(path_);
    path_ = file;
}

void RecoveryWriter::Follow()
{
    if (!document_.IsModified() || !document_.HasFrames()) {
        Drop();
        return;
    }
    quiet_.start(quietMs_);
    if (!longest_.isActive()) longest_.start(longestMs_);
}

void RecoveryWriter::Drop()
{
    quiet_.stop();
    longest_.stop();
    again_ = false;
    ++generation_;
    if (!thread_.joinable()) store_.Remove(path_);
}

void RecoveryWriter::TakeCopy()
{
    quiet_.stop();
    longest_.stop();
    if (!document_.IsModified() || !document_.HasFrames()) return;
    if (thread_.joinable()) {
        again_ = true;
        return;
    }
    // Workers replace frames when they finish: the copy waits for them.
    if (document_.IsLoading() || (busy_ && busy_())) {
        quiet_.start(kRetryMs);
        return;
    }
    if (path_.isEmpty()) path_ = store_.NewCopyPath();
    if (path_.isEmpty()) return; // no folder to write to: nothing to keep
    auto copy = std::make_shared<RecoveryCopy>();
    // Shares the frames: nothing is copied until the next edit changes one.
    copy->image = document_.GetImage();
    if (const auto& path = document_.GetPathName()) copy->originalPath = path->toStdString();
    copy->untitledName = document_.UntitledName().toStdString();
    copy->type = document_.GetFileType();
    copy->savedAtMs = QDateTime::currentMSecsSinceEpoch();
    writing_ = copy;
    const RecoveryCopy* image = copy.get();
    RecoveryStore* store = &store_;
    UiChannel* channel = channel_;
    const QString path = path_;
    const uint64_t generation = generation_;
    const uint64_t limit = limitBytes_;
    const QString folder = store_.Folder(), token = store_.SessionToken();
    try {
        thread_ = std::thread([this, image, store, channel, path, generation, limit, folder, token] {
            std::string error;
            bool written = false;
            try {
                // Measured before anything is written: a copy past the bound
                // leaves the folder as it was.
                uint64_t bytes = 0;
                if (limit)
                    EncodeRecoveryCopy(*image, [&bytes](const uint8_t*, size_t n) {
                        bytes += n;
                        return true;
                    });
                if (!limit || bytes <= limit - std::min(limit, RecoveryStore::SessionBytes(folder, token, path)))
                    written = store->Write(path, *image, error);
            } catch (...) {
                // Memory ran short on the way: the next edit tries again.
            }
            channel->Post([this, generation, written] { WriteEnded(generation, written); });
        });
    } catch (...) {
        writing_.reset();
    }
}

void RecoveryWriter::WriteEnded(uint64_t generation, bool written)
{
    if (thread_.joinable()) thread_.join();
    writing_.reset();
    if (generation != generation_) {
        // Saved or closed while it was written: the copy is not wanted.
        store_.Remove(path_);
    } else if (written) {
        emit CopyWritten(path_);
    }
    if (again_) {
        again_ = false;
        TakeCopy();
    }
}

} // namespace vex
