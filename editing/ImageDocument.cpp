// The document of one image: its state, loading, saving and the changes its
// views follow.

#include "editing/ImageDocument.h"

#include <algorithm>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "editing/templates/TemplateRender.h"
#include "platform/UiChannel.h"
#include "image/AllocationFailures.h"
#include "image/ByteStream.h"
#include "image/FileStream.h"
#include "image/files/FileContent.h"
#include "image/FormatTable.h"
#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/ImageType.h"
#include "image/codecs/icon/RasterICO.h"
#include "processing/Resize.h"

namespace vex {
namespace {

// The caption of an image that was never saved.
const QString kAppCaption = QStringLiteral("Vexmira - https://vexmira.example.org/");

// The number of the last untitled image of this session; only the window's
// thread names images.
int gUntitledCount = 0;

// Whether the icon or cursor directory at the start of the file reads, and
// which of the two it is. A Targa picture can start like one.
bool ReadsAsIconDirectory(const std::string& path, uint32_t& type)
{
    FileStream stream(path.c_str(), "rb");
    uint16_t dirType = 0;
    std::vector<IconDirEntry> entries;
    if (!stream.IsOpen() || !RasterICO::ReadDirectory(&stream, dirType, entries) || entries.empty()) return false;
    type = dirType == kIconDirCursor ? TypeCur : TypeIco;
    return true;
}

// The type a file is read as: its content first, then its name.
uint32_t EditorTypeOf(const std::string& path, uint32_t byName)
{
    uint8_t head[kFileContentHead] = {};
    size_t n = 0;
    {
        FileStream stream(path.c_str(), "rb");
        if (stream.IsOpen()) n = stream.Read(head, 1, sizeof head);
    }
    uint32_t directoryType = TypeUnknown;
    switch (SniffFileContent(head, n)) {
    case FileContent::Program: return TypeUnknown;
    case FileContent::AnimatedCursor: return TypeAni;
    case FileContent::Xcursor: return TypeXcur;
    case FileContent::IconDirectory:
        // A name of the icon family keeps its own type; any other name takes
        // the directory's when it reads.
        if (byName == TypeIco || byName == TypeCur) return byName;
        return ReadsAsIconDirectory(path, directoryType) ? directoryType : byName;
    default: return byName;
    }
}

const QString kNoMemoryForPicture = QStringLiteral("there is not enough memory for this picture");

// What went wrong reading `path`, naming the file; empty when every frame
// was read. A read that ran out of memory says so rather than the reader's
// own words, and never calls the file damaged.
QString DescribeLoadProblem(const QString& path, const FrameList& frames, bool outOfMemory)
{
    const QString name = QDir::toNativeSeparators(path);
    if (frames.frames.empty()) {
        // A file the system will not open has the system's reason.
        QFile file(path);
        QString why = outOfMemory ? kNoMemoryForPicture : QString::fromStdString(frames.error);
        if (!file.open(QIODevice::ReadOnly)) why = file.errorString();
        else if (file.size() == 0) why = QStringLiteral("the file is empty");
        if (why.isEmpty()) why = QStringLiteral("the file is damaged or not an image");
        return QStringLiteral("%1 could not be opened:\n%2.").arg(name, why);
    }
    if (frames.Complete()) return QString();
    return QStringLiteral("%1 %2: only its first %3 frame%4 could be read:\n%5.")
        .arg(name, outOfMemory ? QStringLiteral("could not be opened whole") : QStringLiteral("is damaged"))
        .arg(frames.frames.size())
        .arg(frames.frames.size() == 1 ? QString() : QStringLiteral("s"))
        .arg(outOfMemory ? kNoMemoryForPicture : QString::fromStdString(frames.error));
}

} // namespace

QString NormalisePathForTitle(const QString& path)
{
    QString out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (i > 0 && c == QLatin1Char('\\') && path[i - 1] == QLatin1Char('\\')) continue;
        const bool capital = i == 0 || path[i - 1] == QLatin1Char('\\') || path[i - 1] == QLatin1Char(' ');
        out.append(capital ? c.toUpper() : c);
    }
    return out;
}

// A name without an image type's extension is read as a program or library.
bool IsProgramType(uint32_t type) { return type == TypeUnknown || type > kLastImageType; }

uint32_t ReadEditorFrames(const QString& path, int frameIndex, FrameList& frames)
{
    const std::string file = path.toStdString();
    const uint32_t byName = TypeFromName(QFileInfo(path).fileName().toStdString());
    const uint32_t type = EditorTypeOf(file, byName);
    // In a program or library the index names an icon group, shown with all
    // of its images.
    if (IsProgramType(type)) {
        ReadProgramFrames(file, frameIndex, frames);
        return type;
    }
    if (ReadFrames(file, type, frames) || type == byName) return type;
    // A directory whose images do not read is taken by its name again, as
    // before its content was looked at.
    frames = FrameList{};
    if (IsProgramType(byName)) ReadProgramFrames(file, frameIndex, frames);
    else ReadFrames(file, byName, frames);
    return byName;
}

LoadedImage ReadForEditor(const QString& path, int frameIndex)
{
    LoadedImage loaded;
    loaded.path = path;
    loaded.shown = frameIndex;
    if (path.isEmpty()) return loaded;
    // Counted in every thread: a tile failing at the same moment could make
    // a file that does not read look short of memory, which is still true.
    const uint64_t failures = AllocationFailures();
    loaded.type = ReadEditorFrames(path, frameIndex, loaded.frames);
    if (IsProgramType(loaded.type)) loaded.shown = 0;
    loaded.problem = DescribeLoadProblem(path, loaded.frames, AllocationFailures() != failures);
    return loaded;
}

ImageDocument::ImageDocument()
{
    MarkSavePoint(0, nullptr);
    UpdateTitle();
}

const HistogramCounts& ImageDocument::Histogram(int32_t frame) const
{
    static const HistogramCounts kNone;
    const Raster* picture = image_.IsValidIndex(frame) ? image_.GetFrame(frame) : nullptr;
    if (!picture) return kNone;
    if (histogramFrame_ != frame) {
        histogram_ = CountHistogram(*picture);
        histogramFrame_ = frame;
    }
    return histogram_;
}

ImageDocument::~ImageDocument()
{
    // The threads post to the channel: they end before it goes.
    JoinLoads();
}

void ImageDocument::OnNewDocument(int number)
{
    modified_ = false;
    framesOffDisk_ = false;
    path_.reset();
    displayPath_.reset();
    title_ = QStringLiteral("Vexmi%1").arg(number);
}

void ImageDocument::GetCanvasSize(int32_t& width, int32_t& height) const
{
    int32_t right = 0, bottom = 0;
    for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
        int32_t r = 0, b = 0;
        image_.GetFrame(i)->GetExtent(r, b);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    // The selection rectangle is kept in x/y order: its right edge widens
    // the canvas and its bottom edge heightens it.
    if (image_.HasSelectionRect()) {
        const RasterRect sel = image_.GetSelectionRect(true);
        right = std::max(right, sel.right);
        bottom = std::max(bottom, sel.bottom);
    }
    width = right;
    height = bottom;
}

std::unique_ptr<CFrameImage> ImageDocument::RenderFrame(int32_t index) const
{
    const CFrameImage* frame = image_.GetFrame(index);
    if (!frame || !frame->IsValid()) return nullptr;
    auto out = std::make_unique<CFrameImage>();
    if (frame->GetLayerCount() == 0) {
        const RasterRect p = frame->GetPlacement();
        out->Place(*frame, p.left, p.top);
        return out;
    }
    int32_t cw = 0, ch = 0;
    GetCanvasSize(cw, ch);
    CFrameImage flat;
    if (!flat.Create(uint32_t(std::max(cw, 1)), uint32_t(std::max(ch, 1)), 24, frame->GetType())) return nullptr;
    if (frame->GetWidth() < uint32_t(cw) || frame->GetHeight() < uint32_t(ch)) {
        // Layers beyond the frame sit on its key colour, or on white.
        const RgbQuad fill = frame->GetTransIndex() != -1 ? frame->GetTransColor() : MakeRgb(255, 255, 255);
        for (int64_t y = 0; y < ch; ++y)
            for (int64_t x = 0; x < cw; ++x) flat.SetPixelColor(x, y, fill);
    }
    auto paste = [&flat, ch](const Raster& src, int64_t left, int64_t top) {
        const int64_t sh = src.GetHeight();
        for (int64_t y = 0; y < sh; ++y) {
            for (int64_t x = 0; x < int64_t{src.GetWidth()}; ++x) {
                if (src.IsTransparent(x, y)) continue;
                const int64_t tx = left + x, ty = ch - 1 - (top + (sh - 1 - y));
                if (flat.IsInside(tx, ty)) flat.SetPixelColor(tx, ty, src.GetPixelColor(x, y));
            }
        }
    };
    paste(*frame, 0, 0);
    for (int32_t i = 0; i < frame->GetLayerCount(); ++i) {
        const CTemplateLayer* layer = frame->GetLayer(i);
        const RasterRect r = layer->picture.GetPlacement();
        Raster sized(layer->picture);
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) continue;
        if ((uint32_t(w) != sized.GetWidth() || uint32_t(h) != sized.GetHeight()) && !Resize(sized, w, h)) continue;
        paste(sized, r.left, r.top);
    }
    flat.UpdatePlacement(0, 0);
    for (int32_t i = 0; i < frame->GetLayerCount(); ++i) {
        const CTemplateLayer* layer = frame->GetLayer(i);
        DrawLayerArrow(flat, layer->picture.GetPlacement(), DrawPoint{layer->description.x, layer->description.y},
                       ArrowOf(layer->description));
    }
    if (flat.GetBpp() > frame->GetBpp()) flat.DecreaseBpp(frame->GetBpp(), false);
    out->Place(flat, 0, 0);
    return out;
}

void ImageDocument::MarkSavePoint(uint32_t position, const CEditableImage* image)
{
    if (position == 0 && history_.Count() == 0) history_.Reset();
    else history_.MarkSavePoint();
    savedImage_ = image ? *image : CEditableImage{};
}

void ImageDocument::SetHistoryLimit(uint32_t limit)
{
    history_.SetMaximum(limit);
    if (!history_.GetSavedPosition() && !modified_) SetModified(true);
}

void ImageDocument::NameUntitled()
{
    untitledName_ = QStringLiteral("Untitled-%1").arg(++gUntitledCount);
    UpdateTitle();
}

void ImageDocument::SetPathName(const std::optional<QString>& path, bool refreshTitle)
{
    path_ = path;
    displayPath_.reset();
    if (path) {
        displayPath_ = NormalisePathForTitle(*path);
        untitledName_.clear();
    }
    if (refreshTitle) UpdateTitle();
}

void ImageDocument::SetModified(bool modified)
{
    modified_ = modified;
    UpdateTitle();
}

void ImageDocument::UpdateTitle()
{
    QString title = displayPath_ ? *displayPath_ : !untitledName_.isEmpty() ? untitledName_ : kAppCaption;
    if (modified_) title += QStringLiteral(" *");
    if (title == title_) return;
    title_ = title;
    emit TitleChanged(title_);
}

void ImageDocument::Reset()
{
    // A load still on its way belongs to what is replaced.
    ++loadGeneration_;
    loading_ = false;
    JoinEndedLoads(false);
    loadProblem_.clear();
    modified_ = false;
    framesOffDisk_ = false;
    path_.reset();
    displayPath_.reset();
    untitledName_.clear();
    image_.Reset();
    histogramFrame_ = -1;
    history_.Reset();
    MarkSavePoint(0, nullptr);
    image_.SetFloatingSelection(nullptr);
    image_.SetSelectionRect(-1, -1, -1, -1, true);
    fileType_ = 0;
}

int32_t ImageDocument::Load(const QString& path, const Raster* extraFrame, int frameIndex)
{
    LoadedImage loaded = ReadForEditor(path, frameIndex);
    return TakeLoaded(loaded, extraFrame);
}

int32_t ImageDocument::TakeLoaded(LoadedImage& loaded, const Raster* extraFrame)
{
    loadProblem_.clear();
    if (!loaded.path.isEmpty()) {
        SetPathName(loaded.path, true);
        fileType_ = loaded.type;
        loadProblem_ = loaded.problem;
    }
    std::string error;
    if (extraFrame && extraFrame->IsValid() && AppendFrame(loaded.frames, Raster(*extraFrame), error))
        fileType_ = extraFrame->GetType();
    TakeFrames(loaded.frames, loaded.histogram, loaded.shown);
    return loaded.shown;
}

void ImageDocument::StartLoad(const QString& path, int frameIndex, std::function<void(int32_t shown)> done)
{
    JoinEndedLoads(false);
    if (!channel_) channel_ = new UiChannel(this);
    const uint64_t generation = ++loadGeneration_;
    loading_ = true;
    // The title names the file from the start; the views show the document
    // empty until the frames come.
    SetPathName(path, true);
    emit Replaced(0);
    emit Changed(-1);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    UiChannel* channel = channel_;
    auto deliver = [this, generation, done = std::move(done)](const std::shared_ptr<LoadedImage>& loaded) {
        // Something else was loaded or the document emptied meanwhile.
        if (generation != loadGeneration_) return;
        loading_ = false;
        const int32_t shown = TakeLoaded(*loaded, nullptr);
        if (done) done(shown);
    };
    LoadThread worker;
    worker.ended = ended;
    try {
        worker.thread = std::thread([path, frameIndex, channel, ended, deliver = std::move(deliver)] {
            auto loaded = std::make_shared<LoadedImage>();
            try {
                *loaded = ReadForEditor(path, frameIndex);
                const auto& frames = loaded->frames.frames;
                if (loaded->shown >= 0 && size_t(loaded->shown) < frames.size())
                    loaded->histogram = CountHistogram(frames[size_t(loaded->shown)]);
            } catch (...) {
                // Memory ran out on the way: told as a file that does not read.
                *loaded = LoadedImage{};
                loaded->path = path;
                loaded->shown = frameIndex;
                loaded->frames.error = "Can't allocate memory";
                loaded->problem = QStringLiteral("%1 could not be opened:\n%2.")
                                      .arg(QDir::toNativeSeparators(path), kNoMemoryForPicture);
            }
            channel->Post([deliver, loaded] { deliver(loaded); });
            ended->store(true, std::memory_order_release);
        });
    } catch (...) {
        // No thread to be had: read here.
        auto loaded = std::make_shared<LoadedImage>(ReadForEditor(path, frameIndex));
        channel->Post([deliver, loaded] { deliver(loaded); });
        return;
    }
    loadThreads_.push_back(std::move(worker));
}

void ImageDocument::JoinEndedLoads(bool all)
{
    for (auto it = loadThreads_.begin(); it != loadThreads_.end();) {
        if (all || it->ended->load(std::memory_order_acquire)) {
            if (it->thread.joinable()) it->thread.join();
            it = loadThreads_.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageDocument::JoinLoads() { JoinEndedLoads(true); }

void ImageDocument::LoadPictures(std::vector<Raster> pictures, bool named)
{
    FrameList frames;
    std::string error;
    for (Raster& picture : pictures)
        if (!AppendFrame(frames, std::move(picture), error)) break;
    if (!frames.frames.empty()) {
        fileType_ = frames.frames.front().GetType();
        if (named) NameUntitled();
    }
    TakeFrames(frames);
}

void ImageDocument::TakeFrames(FrameList& frames, const std::optional<HistogramCounts>& counts, int32_t seedFrame)
{
    const int32_t first = image_.GetFrameCount();
    histogramFrame_ = -1;
    if (counts && seedFrame >= 0 && size_t(seedFrame) < frames.frames.size()) {
        histogram_ = *counts;
        histogramFrame_ = first + seedFrame;
    }
    for (Raster& frame : frames.frames) {
        // The pixels are moved into the new frame, not copied: a big
        // picture is held once.
        const RasterRect r = frame.GetFrameRect();
        image_.Append(Raster());
        CFrameImage* taken = image_.GetFrame(image_.GetFrameCount() - 1);
        static_cast<Raster&>(*taken) = std::move(frame);
        taken->UpdatePlacement(r.left, r.top);
    }
    frames.frames.clear();
    if (HasFrames()) MarkSavePoint(0, &image_);
    emit Replaced(seedFrame);
    emit Changed(-1);
}

ImageDocument::Answer ImageDocument::Notify(Notice notice, const QString& text, const QString& caption)
{
    return notices_ ? notices_(notice, text, caption) : Answer::No;
}

void ImageDocument::ReportOutOfMemory(const QString& action)
{
    const QString name = displayPath_ ? QFileInfo(*displayPath_).fileName()
                         : !untitledName_.isEmpty() ? untitledName_
                                                    : kAppCaption;
    Notify(Notice::Refusal,
           QStringLiteral("There is not enough memory for %1 on %2.\nThe image is as it was.").arg(action, name),
           QStringLiteral("Not Enough Memory"));
}

void ImageDocument::ReportFramesEdited(int32_t frame)
{
    // The counts are forgotten before any view hears of the change.
    if (frame < 0 || frame == histogramFrame_) histogramFrame_ = -1;
    emit FramesEdited(frame);
    emit Changed(frame);
}

void ImageDocument::ReportHistoryMoved()
{
    // Frames that never reached the disk keep the image modified whatever
    // the history says.
    modified_ = history_.IsModified() || framesOffDisk_;
    histogramFrame_ = -1;
    UpdateTitle();
    emit HistoryMoved();
    emit Changed(-1);
}

} // namespace vex
