// Loading an image into the editor: the document reads the frames, the
// canvas ends what ran on the old image and shows the new one.

#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "editor/IconView.h"
#include "editor/RulerTarget.h"

namespace vex {
namespace {

// From this many pixels a PNG or JPEG loads on a worker whatever its size
// on disk: a photo packs tightly and still takes long to decode.
constexpr uint64_t kBackgroundLoadPixels = 2'000'000;

// The pixels a PNG or JPEG declares in its header; 0 for any other file or
// a header that does not read.
uint64_t DeclaredPixels(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(64 * 1024);
    const auto* b = reinterpret_cast<const uint8_t*>(head.constData());
    const qsizetype n = head.size();
    const auto be16 = [b](qsizetype i) { return uint32_t{b[i]} << 8 | b[i + 1]; };
    const auto be32 = [&be16](qsizetype i) { return be16(i) << 16 | be16(i + 2); };
    if (n >= 24 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return uint64_t{be32(16)} * be32(20);
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return 0;
    // The JPEG markers up to the frame header, which gives height and width.
    for (qsizetype i = 2; i + 9 < n;) {
        if (b[i] != 0xFF) return 0;
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return uint64_t{be16(i + 5)} * be16(i + 7);
        i += 2 + be16(i + 2);
    }
    return 0;
}

} // namespace

void CIconView::ResetForLoad()
{
    document_->Reset();
    currentTemplate_ = -1;
    hatched_ = false;
    currentFrame_ = 0;
    handleInDrag_ = 0;
    framedRect_ = QRect();
}

void CIconView::BeginLoad()
{
    const bool wasLoading = document_->IsLoading();
    CancelDrag();
    StopWorkers();
    timer_.stop();
    ResetForLoad();
    if (wasLoading) emit LoadingChanged(QString());
}

bool CIconView::SetImage(const QString& path, const Raster* extraFrame, int frameIndex)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    const QFileInfo file(path);
    if (!extraFrame && !path.isEmpty() && file.isFile() &&
        (file.size() >= backgroundLoadBytes_ || DeclaredPixels(path) >= kBackgroundLoadPixels)) {
        // A big picture would hold the window for seconds: it is read on a
        // worker and shown as soon as it is there.
        document_->StartLoad(path, frameIndex, [this, path](int32_t) {
            emit LoadingChanged(QString());
            ShowLoadedFrames();
            emit LoadFinished(path);
        });
        ShowLoadedFrames();
        emit LoadingChanged(QStringLiteral("Loading %1\u2026").arg(file.fileName()));
        return true;
    }
    document_->Load(path, extraFrame, frameIndex);
    const bool shown = ShowLoadedFrames();
    emit LoadFinished(path);
    return shown;
}

bool CIconView::SetUntitledImage(std::vector<Raster> pictures, bool named)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    document_->LoadPictures(std::move(pictures), named);
    return ShowLoadedFrames();
}

void CIconView::OnDocumentReplaced(int shown)
{
    currentFrame_ = shown;
    if (HasFrames()) {
        hatched_ = true;
        ChooseInitialZoom();
        RebuildEraserCursor();
        ShowRulers(true);
        UpdateScrollSizes();
        if (IsAnimated()) PlayAnimation();
    } else {
        ShowRulers(false);
        UpdateScrollSizes();
    }
    UpdateTitle();
    viewport()->update();
}

bool CIconView::ShowLoadedFrames()
{
    // The canvas and the document's views already show the frames.
    emit FramesChanged();
    return HasFrames();
}

} // namespace vex
