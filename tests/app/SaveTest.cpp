// Saving from the editor into every writable type: one-frame pictures and a
// three-frame image (all frames, unasked, where the type holds several; the
// current frame after a question otherwise), read back by our readers and by
// a peer program; each refusal with its code and message, leaving the file,
// the modified mark, the path and the type as they were.

#include <cctype>
#include <cstdlib>
#include <utility>
#include <unistd.h>
#include <ostream>

#include "image/files/FrameWriter.h"
#include "image/ImageType.h"
#include "image/MemoryStream.h"
#include "tests/app/SaveTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::PromptLog;

const QString kMultiFrame = QStringLiteral("Multi-Frame Image");
const QString kCannotSave = QStringLiteral("The image cannot be saved");

enum class Source { Rgb, Grey, BlackWhite, ThreeFrames };

// The frames of a source; the three-frame image shows its second frame.
std::vector<Raster> SourceFrames(Source source)
{
    switch (source) {
    case Source::Rgb: return {test::MakePicture(37, 23, 90)};
    case Source::Grey: return {test::GreyPicture(29, 17)};
    case Source::BlackWhite: return {test::BlackWhitePicture(21, 13)};
    case Source::ThreeFrames:
        return {test::PalettePicture(16, 16, 0), test::PalettePicture(16, 16, 70), test::PalettePicture(16, 16, 140)};
    }
    return {};
}
constexpr int kShownFrame = 1;

struct TypeCase {
    const char* ext;
    uint32_t type;
    Source source;
    bool allFrames;   // every frame wanted: a type that holds one frame is asked, and the answer is Cancel
    int wantCode;
    double tolerance; // mean colour difference allowed for lossy types
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.ext << " " << int(c.source) << " " << c.allFrames; }

std::string TypeCaseName(const ::testing::TestParamInfo<TypeCase>& info)
{
    static const char* const sources[] = {"Rgb", "Grey", "BlackWhite", "ThreeFrames"};
    const TypeCase& c = info.param;
    std::string name = std::string(c.ext) + "_" + sources[int(c.source)];
    if (c.source == Source::ThreeFrames) name += !c.allFrames ? "_Current" : c.wantCode == kSaveCancelled ? "_Cancel" : "_All";
    return name;
}

class SaveTypeTest : public AppTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(SaveTypeTest, WritesWhatTheTypeHoldsAndReadsBack)
{
    const TypeCase& c = GetParam();
    const std::vector<Raster> frames = SourceFrames(c.source);
    const bool several = frames.size() > 1;
    CIconView view;
    const QString before = Path("before.png");
    test::LoadFrames(view, frames, TypePng, before, several ? kShownFrame : 0);
    PromptLog log;
    log.answers[kMultiFrame] = c.allFrames ? QMessageBox::Cancel : QMessageBox::Save;
    view.SetPrompt(log.Function());
    const QString path = Path("saved.") + QLatin1String(c.ext);

    const int code = view.SaveImageAs(path, c.type, true, false);
    EXPECT_EQ(code, c.wantCode) << "messages: " << log.Captions().toStdString();
    // A type that holds every frame takes them all without a question.
    const bool holdsAll = c.type == TypeGif || c.type == TypeIco || c.type == TypeCur || c.type == TypeAni ||
                          c.type == TypeTif;
    EXPECT_EQ(log.Count(kMultiFrame), several && !holdsAll ? 1 : 0);
    if (c.wantCode == kSaveCancelled) {
        // Only the question: the type cannot hold them all, and Cancel writes nothing.
        EXPECT_EQ(log.seen.size(), 1u) << log.Captions().toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(view.IsModified());
        EXPECT_EQ(view.GetPathName().value_or(QString()), before);
        return;
    }
    if (c.wantCode != kSaved) {
        // Refused: one message naming the file and the problem, nothing
        // written, the editor as it was.
        ASSERT_EQ(log.Count(kCannotSave), 1) << log.Captions().toStdString();
        EXPECT_TRUE(log.seen.back().text.startsWith(path + QStringLiteral(" was not saved.\n")))
            << log.seen.back().text.toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(view.IsModified());
        EXPECT_EQ(view.GetPathName().value_or(QString()), before);
        EXPECT_EQ(view.GetFileType(), uint32_t{TypePng});
        return;
    }
    const bool oneOfSeveral = several && !holdsAll && !c.allFrames;
    // One frame of several: the question, then the note that the others
    // are not on disk, and the image stays modified.
    EXPECT_EQ(log.seen.size(), oneOfSeveral ? 2u : 0u) << log.Captions().toStdString();
    EXPECT_EQ(log.Count(QStringLiteral("Frames not saved")), oneOfSeveral ? 1 : 0);
    EXPECT_EQ(view.IsModified(), oneOfSeveral);
    EXPECT_EQ(view.GetPathName().value_or(QString()), path);
    EXPECT_EQ(view.GetFileType(), c.type);
    EXPECT_EQ(view.FrameCount(), frames.size());
    // The edit stays undoable after the save.
    EXPECT_TRUE(view.CanUndo());

    std::vector<test::RgbaFrame> want;
    if (oneOfSeveral) want.push_back(test::ToRgba(frames[kShownFrame]));
    else
        for (const Raster& f : frames) want.push_back(test::ToRgba(f));

    const std::vector<test::RgbaFrame> ours = test::ReadBack(path, c.type);
    ASSERT_EQ(ours.size(), want.size()) << "frames our readers see";
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(test::CompareRgb(ours[i], want[i], c.tolerance), "") << "frame " << i;

    const test::PeerRead peer = test::ReadWithPeer(path, QLatin1String(c.ext));
    if (peer.exitCode == 77) GTEST_SKIP() << peer.output.toStdString();
    ASSERT_EQ(peer.exitCode, 0) << peer.output.toStdString();
    std::vector<test::RgbaFrame> seen = peer.frames;
    // A true-colour GIF is a mosaic of tiles, each with a palette of its
    // own; the peer shows them as frames drawn one over the other.
    if (c.type == TypeGif && want.size() == 1 && seen.size() > 1) seen.erase(seen.begin(), seen.end() - 1);
    ASSERT_EQ(seen.size(), want.size()) << peer.output.toStdString();
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(test::CompareRgb(seen[i], want[i], c.tolerance), "") << peer.output.toStdString() << ", frame " << i;
}

// JPEG at its default quality on a picture with hard edges, JPEG in TIFF
// for true colour, JPEG 2000 at its default rate.
constexpr double kLossy = 12.0;

const TypeCase kTypeCases[] = {
    // One true-colour frame.
    {"bmp", TypeBmp, Source::Rgb, false, kSaved, 0},
    {"gif", TypeGif, Source::Rgb, false, kSaved, 0},
    {"jpg", TypeJpg, Source::Rgb, false, kSaved, kLossy},
    {"png", TypePng, Source::Rgb, false, kSaved, 0},
    {"ico", TypeIco, Source::Rgb, false, kSaved, 0},
    {"cur", TypeCur, Source::Rgb, false, kSaved, 0},
    {"ani", TypeAni, Source::Rgb, false, kSaved, 0},
    {"tif", TypeTif, Source::Rgb, false, kSaved, kLossy},
    {"tga", TypeTga, Source::Rgb, false, kSaved, 0},
    {"pcx", TypePcx, Source::Rgb, false, kSaved, 0},
    {"wbmp", TypeWbmp, Source::Rgb, false, kSaveBadDepth, 0},
    {"jp2", TypeJp2, Source::Rgb, false, kSaved, kLossy},
    {"j2k", TypeJp2, Source::Rgb, false, kSaved, kLossy},
    {"jpc", TypeJpc, Source::Rgb, false, kSaved, kLossy},
    {"pgx", TypePgx, Source::Rgb, false, kSaveBadDepth, 0},
    {"pnm", TypePnm, Source::Rgb, false, kSaved, 0},
    {"ras", TypeRas, Source::Rgb, false, kSaved, 0},
    // Grey levels and black and white, where the type asks for them.
    {"pgx", TypePgx, Source::Grey, false, kSaved, 0},
    {"jpg", TypeJpg, Source::Grey, false, kSaved, kLossy},
    {"pnm", TypePnm, Source::Grey, false, kSaved, 0},
    {"wbmp", TypeWbmp, Source::BlackWhite, false, kSaved, 0},
    // Three paletted frames, all of them.
    {"gif", TypeGif, Source::ThreeFrames, true, kSaved, 0},
    {"ico", TypeIco, Source::ThreeFrames, true, kSaved, 0},
    {"cur", TypeCur, Source::ThreeFrames, true, kSaved, 0},
    {"ani", TypeAni, Source::ThreeFrames, true, kSaved, 0},
    {"tif", TypeTif, Source::ThreeFrames, true, kSaved, 0},
    {"bmp", TypeBmp, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"png", TypePng, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"jpg", TypeJpg, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"tga", TypeTga, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"pcx", TypePcx, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"wbmp", TypeWbmp, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"jp2", TypeJp2, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"jpc", TypeJpc, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"pgx", TypePgx, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"pnm", TypePnm, Source::ThreeFrames, true, kSaveCancelled, 0},
    {"ras", TypeRas, Source::ThreeFrames, true, kSaveCancelled, 0},
    // Three paletted frames answered "No": the current one alone where the
    // type holds one frame; every frame, unasked, where it holds them all.
    {"bmp", TypeBmp, Source::ThreeFrames, false, kSaved, 0},
    {"gif", TypeGif, Source::ThreeFrames, false, kSaved, 0},
    {"png", TypePng, Source::ThreeFrames, false, kSaved, 0},
    {"ico", TypeIco, Source::ThreeFrames, false, kSaved, 0},
    {"cur", TypeCur, Source::ThreeFrames, false, kSaved, 0},
    {"ani", TypeAni, Source::ThreeFrames, false, kSaved, 0},
    {"tif", TypeTif, Source::ThreeFrames, false, kSaved, 0},
    {"tga", TypeTga, Source::ThreeFrames, false, kSaved, 0},
    {"pcx", TypePcx, Source::ThreeFrames, false, kSaved, 0},
    {"ras", TypeRas, Source::ThreeFrames, false, kSaveNeedsGreyOrRgb, 0},
    {"jpg", TypeJpg, Source::ThreeFrames, false, kSaveNeedsGreyOrRgb, 0},
    {"jp2", TypeJp2, Source::ThreeFrames, false, kSaveNeedsGreyOrRgb, 0},
    {"jpc", TypeJpc, Source::ThreeFrames, false, kSaveNeedsGreyOrRgb, 0},
    {"pgx", TypePgx, Source::ThreeFrames, false, kSaveNeedsGreyOrRgb, 0},
    {"pnm", TypePnm, Source::ThreeFrames, false, kSaveNeedsGreyOrRgb, 0},
    {"wbmp", TypeWbmp, Source::ThreeFrames, false, kSaveBadDepth, 0},
};
INSTANTIATE_TEST_SUITE_P(Types, SaveTypeTest, ::testing::ValuesIn(kTypeCases), TypeCaseName);

Raster FourBitPicture()
{
    Raster r = test::PalettePicture(16, 16, 3);
    r.DecreaseBpp(4, false);
    return r;
}

// A three-frame image whose frame `odd` (0-based) is `oddFrame`.
std::vector<Raster> ThreeWith(int odd, Raster oddFrame)
{
    std::vector<Raster> frames = SourceFrames(Source::ThreeFrames);
    frames[size_t(odd)] = std::move(oddFrame);
    return frames;
}

struct RefusalCase {
    const char* name;
    std::vector<Raster> (*frames)();
    uint32_t type;
    bool allFrames;
    int wantCode;
    int wantFrameNumber; // named in the message (1-based), 0 for none
    const char* wantReason = nullptr; // the format's limit in numbers; null: the code's own text
};

const RefusalCase kRefusals[] = {
    {"300 x 300 icon", [] { return std::vector<Raster>{test::MakePicture(300, 300, 1)}; }, TypeIco, false,
     kSaveTooLarge, 0, "ICO holds at most 256 \u00d7 256 pixels; this image is 300 \u00d7 300."},
    {"257 pixels wide cursor", [] { return std::vector<Raster>{test::MakePicture(257, 16, 1)}; }, TypeCur, false,
     kSaveTooLarge, 0, "CUR holds at most 256 \u00d7 256 pixels; this image is 257 \u00d7 16."},
    {"257 pixels high animated cursor", [] { return std::vector<Raster>{test::MakePicture(16, 257, 1)}; }, TypeAni,
     false, kSaveTooLarge, 0, "ANI holds at most 256 \u00d7 256 pixels; this image is 16 \u00d7 257."},
    {"256 pixels wide WBMP", [] { return std::vector<Raster>{test::BlackWhitePicture(256, 8)}; }, TypeWbmp, false,
     kSaveTooLarge, 0, "WBMP holds at most 255 \u00d7 255 pixels; this image is 256 \u00d7 8."},
    {"24-bit WBMP", [] { return std::vector<Raster>{test::MakePicture(16, 16, 1)}; }, TypeWbmp, false, kSaveBadDepth,
     0, "WBMP holds 1-bit pictures only; this image has 24 bits per pixel."},
    {"4-bit Targa", [] { return std::vector<Raster>{FourBitPicture()}; }, TypeTga, false, kSaveBadDepth, 0,
     "TGA holds pictures of at least 8 bits per pixel; this image has 4."},
    {"24-bit PGX", [] { return std::vector<Raster>{test::MakePicture(16, 16, 1)}; }, TypePgx, false, kSaveBadDepth,
     0, "PGX holds pictures of at most 16 bits per pixel; this image has 24."},
    {"colour palette JPEG", [] { return std::vector<Raster>{test::PalettePicture(16, 16, 1)}; }, TypeJpg, false,
     kSaveNeedsGreyOrRgb, 0},
    {"colour palette Sun raster", [] { return std::vector<Raster>{test::PalettePicture(16, 16, 1)}; }, TypeRas, false,
     kSaveNeedsGreyOrRgb, 0},
    {"metafile", [] { return std::vector<Raster>{test::MakePicture(16, 16, 1)}; }, TypeWmf, false, kSaveUnsupported,
     0},
    {"three frames as PNG", [] { return SourceFrames(Source::ThreeFrames); }, TypePng, true, kSaveNoMultiPage, 0},
    {"icon whose third frame is too large", [] { return ThreeWith(2, test::MakePicture(300, 16, 1)); }, TypeIco,
     true, kSaveTooLarge, 3, "ICO holds at most 256 \u00d7 256 pixels; this image is 300 \u00d7 16."},
    {"animated cursor whose first frame is too large", [] { return ThreeWith(0, test::MakePicture(16, 300, 1)); },
     TypeAni, true, kSaveTooLarge, 1, "ANI holds at most 256 \u00d7 256 pixels; this image is 16 \u00d7 300."},
};

class SaveRefusalTest : public AppTest, public ::testing::WithParamInterface<RefusalCase> {};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Refused before anything is written: the file on disk, the modified mark,
// the path and the type stay; with messages on, one box says why (naming
// the frame of an all-frames save), with them off there is none.
TEST_P(SaveRefusalTest, LeavesEverythingAsItWas)
{
    const RefusalCase& c = GetParam();
    for (bool messages : {true, false}) {
        CIconView view;
        const QString target = Path("target.file");
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the old file");
        f.close();
        test::LoadFrames(view, c.frames(), TypeBmp, target);
        PromptLog log;
        view.SetPrompt(log.Function());
        EXPECT_EQ(view.SaveImageAs(target, c.type, messages, c.allFrames), c.wantCode) << c.name;
        EXPECT_EQ(test::FileBytes(target), QByteArray("the old file")) << c.name;
        EXPECT_TRUE(view.IsModified()) << c.name;
        EXPECT_EQ(view.GetPathName().value_or(QString()), target) << c.name;
        EXPECT_EQ(view.GetFileType(), uint32_t{TypeBmp}) << c.name;
        if (!messages) {
            EXPECT_TRUE(log.seen.empty()) << c.name << ": " << log.Captions().toStdString();
            continue;
        }
        ASSERT_EQ(log.seen.size(), 1u) << c.name << ": " << log.Captions().toStdString();
        // The file first, then why, with the format's limit in numbers.
        QString want = c.wantReason ? QString::fromUtf8(c.wantReason) : SaveRefusalText(c.wantCode);
        if (c.wantFrameNumber)
            want += QStringLiteral("\n\n\tInvalid frame number %1.").arg(c.wantFrameNumber, 2, 10, QLatin1Char('0'));
        want = QStringLiteral("%1 was not saved.\n%2").arg(target, want);
        EXPECT_EQ(log.seen[0].text, want) << c.name;
        EXPECT_EQ(log.seen[0].caption, kCannotSave);
        EXPECT_EQ(log.seen[0].icon, QMessageBox::Information);
    }
}

std::string RefusalName(const ::testing::TestParamInfo<RefusalCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
INSTANTIATE_TEST_SUITE_P(Refusals, SaveRefusalTest, ::testing::ValuesIn(kRefusals), RefusalName);

class SaveEdgeTest : public AppTest {};

// Icons and cursors hold up to 256 x 256 pixels; the largest size is
// stored as PNG inside the icon.
TEST_F(SaveEdgeTest, IconsUpTo256PixelsAreWritten)
{
    for (uint32_t side : {255u, 256u}) {
        CIconView view;
        const Raster picture = test::MakePicture(side, side, 7);
        test::LoadFrames(view, {picture}, TypePng, QString());
        PromptLog log;
        view.SetPrompt(log.Function());
        const QString path = Path("big.ico");
        ASSERT_EQ(view.SaveImageAs(path, TypeIco, true, false), kSaved) << side << ": " << log.Captions().toStdString();
        const auto back = test::ReadBack(path, TypeIco);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(test::CompareRgb(back[0], test::ToRgba(picture), 0), "") << side;
    }
}

// A bitmap saved as JPEG is written at quality 99; a picture of another
// type keeps the quality the JPEG writer is given.
TEST_F(SaveEdgeTest, BitmapDocumentsBecomeJpegAtQuality99)
{
    const Raster picture = test::MakePicture(40, 24, 30);
    auto encoded = [&picture](uint8_t quality) {
        Raster copy(picture);
        copy.SetJpegQuality(quality);
        MemoryStream s;
        EXPECT_TRUE(copy.Encode(&s, TypeJpg));
        return QByteArray(reinterpret_cast<const char*>(s.GetBuffer()), qsizetype(s.Size()));
    };
    const QByteArray best = encoded(99), usual = encoded(picture.GetJpegQuality());
    ASSERT_NE(best, usual);
    const struct {
        uint32_t documentType;
        QByteArray want;
    } cases[] = {{TypeBmp, best}, {TypePng, usual}};
    for (const auto& c : cases) {
        CIconView view;
        test::LoadFrames(view, {picture}, c.documentType, QString());
        const QString path = Path("q.jpg");
        ASSERT_EQ(view.SaveImageAs(path, TypeJpg, false, false), kSaved);
        EXPECT_TRUE(test::FileBytes(path) == c.want) << "document type " << c.documentType;
        // The editor's own frame keeps its quality.
        EXPECT_EQ(view.GetImage().GetFrame(0)->GetJpegQuality(), picture.GetJpegQuality());
    }
    // A grey bitmap stays one grey channel.
    CIconView grey;
    test::LoadFrames(grey, {test::GreyPicture(20, 20)}, TypeBmp, QString());
    const QString path = Path("grey.jpg");
    ASSERT_EQ(grey.SaveImageAs(path, TypeJpg, false, false), kSaved);
    FrameList list;
    ASSERT_TRUE(ReadFrames(QFile::encodeName(path).toStdString(), TypeJpg, list));
    EXPECT_TRUE(list.frames[0].IsGrayScale());
}

// Saving takes the new path and type and sets a save point: undoing the
// edit made before the save marks the image modified again, redoing it
// clean.
TEST_F(SaveEdgeTest, SaveSetsTheSavePoint)
{
    CIconView view;
    test::LoadFrames(view, {test::MakePicture(16, 16, 1)}, TypeBmp, QString());
    const QString path = Path("point.png");
    ASSERT_EQ(view.SaveImageAs(path, TypePng, false, false), kSaved);
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(view.GetTitle(), path);
    view.Undo(1);
    EXPECT_TRUE(view.IsModified());
    view.Redo(1);
    EXPECT_FALSE(view.IsModified());
}

// One frame of several into a type that holds one: Cancel writes nothing;
// No writes the current frame, says the others are not on disk and keeps the
// modified mark (undo included), so opening another file asks first, naming
// what would be lost; saving every frame ends that.
TEST_F(SaveEdgeTest, OneFrameOfSeveralKeepsTheModifiedMarkAndAsksBeforeDiscarding)
{
    CIconView view;
    const QString icon = Path("three.ico");
    test::LoadFrames(view, SourceFrames(Source::ThreeFrames), TypeIco, icon, kShownFrame);
    PromptLog log;
    view.SetPrompt(log.Function());
    const QString png = Path("one.png");

    log.answers[kMultiFrame] = QMessageBox::Cancel;
    EXPECT_EQ(view.SaveImageAs(png, TypePng, true, false), kSaveCancelled);
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_EQ(log.Captions(), kMultiFrame);
    // PNG cannot hold the three: the box offers the shown frame alone, or nothing.
    EXPECT_EQ(log.seen[0].buttons, QMessageBox::Save | QMessageBox::Cancel);
    EXPECT_EQ(log.seen[0].text, QStringLiteral("PNG holds one frame; this image has 3.\nSave frame 2 alone? The "
                                               "other frames stay in the editor only."));
    EXPECT_EQ(view.GetPathName().value_or(QString()), icon);

    log.seen.clear();
    log.answers[kMultiFrame] = QMessageBox::Save;
    ASSERT_EQ(view.SaveImageAs(png, TypePng, true, false), kSaved) << log.Captions().toStdString();
    ASSERT_EQ(test::ReadBack(png, TypePng).size(), 1u);
    ASSERT_EQ(log.Count(QStringLiteral("Frames not saved")), 1) << log.Captions().toStdString();
    EXPECT_EQ(log.seen.back().text,
              QStringLiteral("one.png holds frame 2 alone.\nThe other 2 frames of this image are not on disk."));
    EXPECT_TRUE(view.IsModified());
    EXPECT_TRUE(view.GetTitle().endsWith(QStringLiteral(" *"))) << view.GetTitle().toStdString();
    EXPECT_EQ(view.FrameCount(), 3u);
    // Undoing every edit does not make the frames reach the disk.
    view.Undo(1);
    EXPECT_TRUE(view.IsModified());
    view.Redo(1);

    // Opening another file asks; Cancel keeps all three frames.
    const QString other = WriteIcon("other.ico", 1);
    log.seen.clear();
    log.answers[QStringLiteral("Save Changes")] = QMessageBox::Cancel;
    EXPECT_FALSE(view.SetImage(other, nullptr, 0));
    ASSERT_EQ(log.Count(QStringLiteral("Save Changes")), 1) << log.Captions().toStdString();
    EXPECT_TRUE(log.seen.back().text.contains(QStringLiteral("the other 2 are not on disk and will be lost")))
        << log.seen.back().text.toStdString();
    EXPECT_EQ(view.FrameCount(), 3u);

    // Saving every frame ends it: nothing more is asked.
    ASSERT_EQ(view.SaveImageAs(icon, TypeIco, true, false), kSaved);
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(test::ReadBack(icon, TypeIco).size(), 3u);
    log.seen.clear();
    EXPECT_TRUE(view.SetImage(other, nullptr, 0));
    EXPECT_TRUE(log.seen.empty()) << log.Captions().toStdString();
    EXPECT_EQ(view.FrameCount(), 1u);
}

// Delays keep their time through the editor both ways: an animated cursor
// counts 1/60 s, a GIF 1/100 s (6/60 s steps once became 60 ms). The
// cursor's steps are read as 32-bit frames: the GIF takes every one of them,
// each reduced to 256 colours, without a question or a refusal.
TEST_F(SaveEdgeTest, DelaysKeepTheirTimeThroughAniAndGif)
{
    // The frames as a file of `type`, with delays counted in its unit.
    const auto write = [this](const char* name, uint32_t type, const std::vector<uint32_t>& delays) {
        std::vector<Raster> frames;
        for (size_t i = 0; i < delays.size(); ++i) {
            frames.push_back(test::PalettePicture(16, 16, uint8_t(50 * i)));
            frames.back().SetType(type);
            frames.back().SetFrameDelay(delays[i]);
        }
        std::vector<Raster*> list;
        for (Raster& f : frames) list.push_back(&f);
        std::string error;
        const QString path = Path(name);
        EXPECT_TRUE(WriteFrames(QFile::encodeName(path).toStdString(), type, list, {}, error)) << error;
        return path;
    };
    const auto times = [](const QString& path) {
        FrameList list;
        EXPECT_TRUE(ReadFrames(QFile::encodeName(path).toStdString(), TypeFromName(path.toStdString()), list));
        std::vector<uint32_t> ms;
        for (const Raster& f : list.frames) ms.push_back(FrameDelayToMs(f.GetFrameDelay(), f.GetType()));
        return ms;
    };
    const struct {
        QString start;
        uint32_t via, back;
        const char *viaName, *backName;
    } routes[] = {
        {write("steps.ani", TypeAni, {6, 6, 1, 30}), TypeGif, TypeAni, "via.gif", "back.ani"},
        {write("timed.gif", TypeGif, {10, 5, 3, 100, 17}), TypeAni, TypeGif, "via.ani", "back.gif"},
    };
    for (const auto& r : routes) {
        const std::vector<uint32_t> want = times(r.start);
        ASSERT_FALSE(want.empty());
        QString path = r.start;
        for (const auto& [type, name] : {std::pair{r.via, r.viaName}, std::pair{r.back, r.backName}}) {
            CIconView view;
            PromptLog log;
            view.SetPrompt(log.Function());
            ASSERT_TRUE(view.SetImage(path, nullptr, 0)) << path.toStdString();
            const QString out = Path(name);
            ASSERT_EQ(view.SaveImageAs(out, type, true, false), kSaved) << log.Captions().toStdString();
            EXPECT_TRUE(log.seen.empty()) << log.Captions().toStdString();
            const std::vector<uint32_t> have = times(out);
            ASSERT_EQ(have.size(), want.size()) << name;
            // Within one 1/60 s unit of the time the source gave.
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_LE(std::abs(int(have[i]) - int(want[i])), 17) << name << " frame " << i << ": " << have[i]
                                                                       << " ms, want " << want[i] << " ms";
            path = out;
        }
    }
    // 6/60 s is 100 ms, 10/100 s in the GIF.
    FrameList gif;
    ASSERT_TRUE(ReadFrames(QFile::encodeName(Path("via.gif")).toStdString(), TypeGif, gif));
    EXPECT_EQ(gif.frames[0].GetFrameDelay(), 10u);

    // Frames of a format without delays (pasted pictures) play in the
    // editor's 1/60 s, and are written so: 6/60 s as 10/100 s.
    CIconView view;
    std::vector<Raster> pictures;
    for (int i = 0; i < 2; ++i) {
        pictures.push_back(test::PalettePicture(16, 16, uint8_t(90 * i)));
        pictures.back().SetFrameDelay(6);
    }
    test::LoadFrames(view, pictures, TypePng, QString());
    ASSERT_EQ(view.SaveImageAs(Path("pasted.gif"), TypeGif, false, false), kSaved);
    EXPECT_EQ(times(Path("pasted.gif")), (std::vector<uint32_t>{100, 100}));
}

// Failed writes name the file and give the system's reason.
TEST_F(SaveEdgeTest, FailedWritesNameTheFileAndTheSystemsReason)
{
    const QString plain = Path("plain");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString locked = Path("locked.png");
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::WriteOnly));
    lockedFile.write("old");
    lockedFile.close();
    ASSERT_TRUE(lockedFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QString lockedDir = Path("ro");
    ASSERT_TRUE(QDir().mkpath(lockedDir));
    ASSERT_TRUE(QFile(lockedDir).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool root = ::geteuid() == 0;
    const struct {
        QString path;
        const char* reason;
        bool skipForRoot; // root writes into a read-only folder
    } cases[] = {
        {Path("missing/x.png"), "No such file or directory", false},
        {plain + QStringLiteral("/x.png"), "Not a directory", false},
        {locked, "Permission denied", false},
        {lockedDir + QStringLiteral("/x.png"), "Permission denied", true},
    };
    for (const auto& c : cases) {
        if (c.skipForRoot && root) continue;
        CIconView view;
        test::LoadFrames(view, {test::MakePicture(16, 16, 1)}, TypeBmp, QString());
        PromptLog log;
        view.SetPrompt(log.Function());
        EXPECT_EQ(view.SaveImageAs(c.path, TypePng, true, false), kSaveWriteFailed) << c.path.toStdString();
        ASSERT_EQ(log.seen.size(), 1u) << log.Captions().toStdString();
        EXPECT_EQ(log.seen[0].caption, QStringLiteral("Error Writing file"));
        EXPECT_EQ(log.seen[0].text, QStringLiteral("%1 was not saved:\ncannot write the file: %2.")
                                        .arg(c.path, QString::fromUtf8(c.reason)))
            << c.path.toStdString();
        EXPECT_TRUE(view.IsModified());
    }
    QFile(lockedDir).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An image without pixels to render writes nothing and is a failed save.
TEST_F(SaveEdgeTest, NothingToRenderIsAFailedSave)
{
    CIconView view;
    PromptLog log;
    view.SetPrompt(log.Function());
    const QString path = Path("empty.png");
    EXPECT_EQ(view.SaveImageAs(path, TypePng, true, false), kSaveWriteFailed);
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(log.seen.size(), 1u) << log.Captions().toStdString();
    EXPECT_EQ(log.seen[0].caption, QStringLiteral("Error Writing file"));
    EXPECT_EQ(log.seen[0].icon, QMessageBox::Critical);
}

} // namespace
} // namespace vex
