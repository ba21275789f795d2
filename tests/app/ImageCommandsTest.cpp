// The image commands as the user meets them: through the child frame's
// command table, on an empty editor, a one-frame and a three-frame image.
// Each command's "Multiple Frames" question is answered Yes, No and Cancel
// through the editor's prompt; the undo label, the frames changed (byte for
// byte what the operation of the operation table gives on the same frames)
// and the way back by undo are checked. The frame, selection and template
// commands that change one frame or none follow.

#include <algorithm>
#include <string>
#include <vector>

#include "editing/FrameImage.h"
#include "editing/templates/TemplateRender.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "processing/Colour.h"
#include "processing/Geometry.h"
#include "processing/OperationTable.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Everything a frame shows, as bytes: size, depth, palette, the pixel rows
// without their padding and the alpha plane.
std::vector<uint8_t> Bytes(const Raster& r)
{
    // Frames with the same content but different row padding give equal vectors.
    std::vector<uint8_t> out;
    // Each value is cut to its low 32 bits, least significant byte first, so 13 becomes 0D 00 00
    // 00.
    auto put32 = [&out](int64_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    };
    put32(r.GetWidth());
    put32(r.GetHeight());
    put32(r.GetBpp());
    put32(r.GetTransIndex());
    // Each palette entry is added in blue, green, red, reserved order, once per colour that
    // GetNumColors reports.
    for (uint32_t i = 0; i < r.GetNumColors(); ++i) {
        const RgbQuad c = r.GetPaletteColor(uint8_t(i));
        out.insert(out.end(), {c.blue, c.green, c.red, c.reserved});
    }
    // Only the bytes the pixels use are taken, rounded up. For example, 13 pixels at 24 bits is
    // 312 bits, or 39 bytes, and 11 pixels at 8 bits is 11 bytes.
    const size_t rowBytes = (size_t(r.GetWidth()) * r.GetBpp() + 7) / 8;
    for (uint32_t y = 0; y < r.GetHeight(); ++y) out.insert(out.end(), r.GetBits(y), r.GetBits(y) + rowBytes);
    // The alpha plane, width × height bytes, is added only when the frame has one.
    if (const uint8_t* alpha = r.AlphaGetPointer())
        out.insert(out.end(), alpha, alpha + size_t(r.GetWidth()) * r.GetHeight());
    return out;
}

// Three different frames: 24 bits with an alpha plane, 8 bits with a
// colour palette, 24 bits.
std::vector<Raster> Frames(int count)
{
    std::vector<Raster> frames;
    Raster first = MakePicture(13, 9, 40);
    first.AlphaCreate();
    // The alpha varies with every pixel. At (12, 8), 12 × 19 + 8 × 7 = 284, which wraps to 28 in a
    // byte.
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 13; ++x) first.AlphaSet(x, y, uint8_t(x * 19 + y * 7));
    frames.push_back(first);
    // Any count above 1 gives all three frames.
    if (count > 1) {
        Raster second = MakePicture(11, 7, 90);
        // The second frame is reduced to an 8-bit palette frame. It is then given a frame
        // rectangle covering its whole 11 × 7 area.
        second.DecreaseBpp(8, false);
        second.SetFrameRect(RasterRect{0, 0, 11, 7});
        frames.push_back(second);
        frames.push_back(MakePicture(10, 12, 200));
    }
    return frames;
}

// One row per command: what the user chose, the operation it must run with
// which values, the question on a multi-frame image and the two labels.
struct Command {
    // The command id sent through the child frame's command table.
    int id;
    // The name looked up with proc::FindOperation to build the expected result.
    const char* operation;
    // The operation's parameters, passed in order as numbers.
    std::vector<double> values;
    // The exact text the prompt must show on a multi-frame image.
    const char* question;
    // The undo label expected when exactly one frame changes.
    const char* single;
    // The undo label expected when more than one frame changes.
    const char* multi;
    const char* first = nullptr; // an operation of the table run before, without values
};

// These texts are compared with EXPECT_EQ, so they must match the editor's text character for
// character.
const char kRotate[] = "Would you like to rotate all the frames in that image.";
const char kSame[] = "Would you like to perform this operation on all the frames.";
const char kDarken[] = "Would you like to darken all the frames in that image.";

const std::vector<Command>& Commands()
{
    // The table is built once and shared by the tests. The four light and contrast commands all
    // run the Light operation and differ only in their two values. PseudoColors runs GrayScale
    // first.
    static const std::vector<Command> commands = {
        {kCmdRotate180, "Rotate", {180}, kRotate, "Rotate Single-frame.", "Rotate Multi-frame."},
        {kCmdRotateRight, "RotateRight", {}, kRotate, "Rotate Single-frame.", "Rotate Multi-frame."},
        {kCmdRotateLeft, "RotateLeft", {}, kRotate, "Rotate Single-frame.", "Rotate Multi-frame."},
        {kCmdMirror, "Mirror", {}, "Would you like to Mirror all the frames in that image.", "Mirror Single-Frame",
         "Mirror Multi-Frame"},
        {kCmdFlip, "Flip", {}, "Would you like to Flip all the frames in that image.", "Flip Single-Frame",
         "Flip Multi-Frame"},
        {kCmdGrayScale, "GrayScale", {}, "Would you like to set the gray scale for all the frames in that image.",
         "GrayScale Single-frame", "GrayScale Multi-Frame"},
        {kCmdNegative, "Negative", {}, "Would you like to set the negative for all the frames in that image.",
         "Negative Single-Frame", "Negative Multi-Frame"},
        {kCmdLighten, "Light", {20, 0}, "Would you like to brighten all the frames in that image.",
         "Light Single-Frame", "Light Multi-Frame"},
        {kCmdDarken, "Light", {-20, 0}, kDarken, "Light Single-Frame", "Light Multi-Frame"},
        {kCmdMoreContrast, "Light", {0, 25}, kDarken, "Light Single-Frame", "Light Multi-Frame"},
        {kCmdLessContrast, "Light", {0, -25}, kDarken, "Light Single-Frame", "Light Multi-Frame"},
        {kCmdPseudoColors, "PseudoColors", {1.0},
         "Would you like to change the PseudoColors for all the frames in that image.", "PseudoColors Single-Frame",
         "PseudoColors Multi-Frame", "GrayScale"},
        {kCmdBlur, "Blur", {}, "Would you like to Blur all the frames.", "Blur Single-Frame", "Blur Multi-Frame"},
        {kCmdEmboss, "Emboss", {}, "Would you like to Embross all the frames.", "Embross Single-Frame",
         "Embross Multi-Frame"},
        {kCmdSoften, "Soften", {}, "Would you like to Soften all the frames.", "Soften Single-Frame",
         "Soften Multi-Frame"},
        {kCmdSharpen, "Sharpen", {}, "Would you like to Sharpen all the frames.", "Sharpen Single-Frame",
         "Sharpen Multi-Frame"},
        {kCmdEdge, "Edge", {}, "Would you like to Edge all the frames.", "Edge Single-Frame", "Edge Multi-Frame"},
        {kCmdGaussian2, "Gaussian2x2", {}, "Would you like to Gaussian all the frames.", "Gaussian Single-Frame",
         "Gaussian Multi-Frame"},
        {kCmdGaussian3, "Gaussian3x3", {}, "Would you like to Gaussian all the frames.", "Gaussian Single-Frame",
         "Gaussian Multi-Frame"},
        {kCmdGaussian5, "Gaussian5x5", {}, "Would you like to Gaussian all the frames.", "Gaussian Single-Frame",
         "Gaussian Multi-Frame"},
        {kCmdGaussian7, "Gaussian7x7", {}, "Would you like to Gaussian all the frames.", "Gaussian Single-Frame",
         "Gaussian Multi-Frame"},
        {kCmdContour, "Contour", {}, "Would you like to Contour all the frames in that image.", "Contour Single-Frame",
         "Contour Multi-Frame"},
        {kCmdJitter, "Jitter", {2}, "Would you like to Jitter all the frames in that image.", "Jitter Single-Frame",
         "Jitter Multi-Frame"},
        {kCmdMedian, "Median", {3}, kSame, "Median Single-Frame", "Median Multi-Frame"},
        {kCmdNoise, "Noise", {50}, kSame, "Noise Single-Frame", "Noise Multi-Frame"},
        {kCmdErode, "Erode", {2}, kSame, "Erode Single-Frame", "Erode Multi-Frame"},
        {kCmdDilate, "Dilate", {2}, kSame, "Dilate Single-Frame", "Dilate Multi-Frame"},
    };
    return commands;
}

// The operation of the table applied straight to a copy of the frame.
std::vector<uint8_t> Expected(const Raster& frame, const Command& command)
{
    // On an unknown name the failure is recorded and an empty vector is returned, which matches no
    // frame's bytes.
    const proc::OperationSpec* op = proc::FindOperation(command.operation);
    EXPECT_NE(op, nullptr) << command.operation;
    if (!op) return {};
    std::vector<proc::ParamValue> values(command.values.size());
    for (size_t i = 0; i < values.size(); ++i) values[i].number = command.values[i];
    // The result is computed on a copy, so the source frames from Frames() stay intact for later
    // rows.
    Raster copy(frame);
    if (command.first) {
        // The preceding operation runs with no values, as the editor does for PseudoColors.
        EXPECT_TRUE(proc::FindOperation(command.first)->run(copy, {})) << command.first;
    }
    EXPECT_TRUE(op->run(copy, values)) << command.operation;
    return Bytes(copy);
}

class ImageCommandsTest : public AppTest {
protected:
    // Loads the frames into the frame's editor as an unchanged image and
    // answers every message box with `answer`, keeping what was asked.
    CIconView& Load(CChildFrame& frame, const std::vector<Raster>& frames)
    {
        // Each child frame owns one editor, and every command here reaches it through the frame.
        CIconView& view = *frame.GetEditor();
        // An empty path with frames[0] as the extra frame builds the image from the given frame
        // alone.
        EXPECT_TRUE(view.SetImage(QString(), &frames[0], 0));
        for (size_t i = 1; i < frames.size(); ++i) view.GetImage().Append(frames[i]);
        // The save point is set to the loaded image, so undoing every edit gives an unmodified
        // view again.
        view.MarkSavePoint(0, &view.GetImage());
        view.SetModified(false);
        // The prompt callback records each request and returns answer_. It captures this, so
        // answer_ changed later still applies.
        view.SetPrompt([this](const PromptRequest& r) {
            asked_.push_back(r);
            return answer_;
        });
        return view;
    }
    bool Enabled(CChildFrame& frame, int id)
    {
        CommandState state;
        // OnUpdateCommand returns false for an id the frame does not route, which fails the test
        // rather than reading as disabled.
        EXPECT_TRUE(frame.OnUpdateCommand(id, state)) << "id " << id << " not routed";
        return state.enabled;
    }
    std::vector<std::vector<uint8_t>> FrameBytes(const CIconView& view)
    {
        std::vector<std::vector<uint8_t>> out;
        // Frames are read with ReadFrame, as the commands leave them.
        for (int32_t i = 0; i < view.GetImage().GetFrameCount(); ++i)
            out.push_back(Bytes(*view.GetImage().ReadFrame(i)));
        return out;
    }

    // The answer defaults to Yes until a test sets another.
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;
    std::vector<PromptRequest> asked_;
};

TEST_F(ImageCommandsTest, EveryCommandAsksChangesTheChosenFramesAndUndoes)
{
    struct Fixture {
        const char* what;
        int frames;
        QMessageBox::StandardButton answer;
        // The frame indexes this command must change. Every other frame must stay byte for byte
        // unchanged.
        std::vector<int> changed; // frame indexes the command must change
    };
    const Fixture fixtures[] = {
        {"one frame", 1, QMessageBox::Cancel, {0}},
        {"three frames, Yes", 3, QMessageBox::Yes, {0, 1, 2}},
        {"three frames, No", 3, QMessageBox::No, {1}},
        {"three frames, Cancel", 3, QMessageBox::Cancel, {}},
    };
    {
        CChildFrame empty;
        for (const Command& c : Commands()) {
            // On an empty editor every command is disabled. Sending it anyway must not create
            // frames.
            EXPECT_FALSE(Enabled(empty, c.id)) << "empty editor: id " << c.id << " have enabled";
            empty.OnCommand(c.id);
        }
        EXPECT_EQ(empty.GetEditor()->FrameCount(), 0u);
    }
    for (const Fixture& f : fixtures) {
        CChildFrame frame;
        const std::vector<Raster> frames = Frames(f.frames);
        CIconView& view = Load(frame, frames);
        // Selecting frame 1 rather than 0 lets the No case tell the current frame from the others.
        if (f.frames > 1) view.SelectFrame(1);
        answer_ = f.answer;
        // The original bytes are taken once. Each command is undone before the next, so every
        // command starts from these frames.
        const auto original = FrameBytes(view);
        ASSERT_EQ(original.size(), size_t(f.frames));
        for (const Command& c : Commands()) {
            const std::string what = std::string(f.what) + ", " + c.operation + " (id " + std::to_string(c.id) + ")";
            EXPECT_TRUE(Enabled(frame, c.id)) << what << ": have disabled";
            asked_.clear();

            // OnCommand reports the command as handled even when the answer is Cancel.
            EXPECT_TRUE(frame.OnCommand(c.id)) << what;

            if (f.frames > 1) {
                ASSERT_EQ(asked_.size(), 1u) << what << ": have " << asked_.size() << " questions";
                EXPECT_EQ(asked_[0].caption, QStringLiteral("Multiple Frames")) << what;
                EXPECT_EQ(asked_[0].text.toStdString(), c.question) << what;
                EXPECT_EQ(asked_[0].icon, QMessageBox::Question) << what;
                // Exactly one question is asked, with caption, text, icon and the three buttons
                // all fixed.
                EXPECT_EQ(asked_[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) << what;
            } else {
                EXPECT_TRUE(asked_.empty()) << what << ": a one-frame image is not asked";
            }
            const auto labels = view.History().GetUndoLabels();
            if (f.changed.empty()) {
                EXPECT_TRUE(labels.empty()) << what << ": have " << (labels.empty() ? "" : labels[0]);
            } else {
                // The multi label is used only when more than one frame changes. The No case
                // changes one frame of three and still gets the single label.
                const std::string want = f.changed.size() > 1 ? c.multi : c.single;
                EXPECT_EQ(labels, std::vector<std::string>{want}) << what;
            }
            // The view is modified exactly when some frame changed.
            EXPECT_EQ(view.IsModified(), !f.changed.empty()) << what;
            ASSERT_EQ(view.GetImage().GetFrameCount(), f.frames) << what;
            for (int i = 0; i < f.frames; ++i) {
                const bool changed = std::count(f.changed.begin(), f.changed.end(), i) != 0;
                // A changed frame must equal the operation run directly on the untouched source
                // frame. An unchanged frame must equal the bytes taken before.
                const auto want = changed ? Expected(frames[size_t(i)], c) : original[size_t(i)];
                EXPECT_TRUE(Bytes(*view.GetImage().ReadFrame(i)) == want)
                    << what << ": frame " << i << (changed ? " is not the operation's result" : " changed");
            }
            // Undo is sent only when an entry exists. The Cancel case has nothing to undo, but the
            // checks after this still apply.
            if (!f.changed.empty()) {
                EXPECT_TRUE(Enabled(frame, kCmdUndo)) << what;
                frame.OnCommand(kCmdUndo);
            }
            // After undoing the single entry, the frames, the modified state and the undo list are
            // all back to how they were loaded.
            EXPECT_TRUE(FrameBytes(view) == original) << what << ": undo did not give the original back";
            EXPECT_FALSE(view.IsModified()) << what << ": after undo";
            EXPECT_TRUE(view.History().GetUndoLabels().empty()) << what << ": after undo";
        }
    }
}

// Pseudo colours need grey levels: a colour frame is made grey first, so
// the command gives a rainbow palette instead of doing nothing.
TEST_F(ImageCommandsTest, PseudoColorsGreyAColourFrameFirst)
{
    CChildFrame frame;
    const std::vector<Raster> frames = Frames(1);
    CIconView& view = Load(frame, frames);
    // The reference is greyed with GrayScale directly, giving the pixel indexes the command should
    // leave.
    Raster grey(frames[0]);
    ASSERT_TRUE(GrayScale(grey));

    ASSERT_TRUE(frame.OnCommand(kCmdPseudoColors));

    const CFrameImage& have = *view.GetImage().ReadFrame(0);
    // The result is an 8-bit palette frame whose palette is no longer grey.
    ASSERT_EQ(have.GetBpp(), 8u);
    EXPECT_FALSE(have.IsGrayScale()) << "have a grey palette still";
    // The indexes equal the greyed copy's, so after greying the command changed only the palette.
    for (uint32_t y = 0; y < have.GetHeight(); ++y)
        for (uint32_t x = 0; x < have.GetWidth(); ++x)
            ASSERT_EQ(have.GetPixelIndex(x, y), grey.GetPixelIndex(x, y)) << x << "," << y;
    // The grey step and the pseudo colours make one undo entry with the single-frame label.
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"PseudoColors Single-Frame"});
}

// The frame, selection and template commands: their enable rules on an
// empty editor, one frame and three frames.
TEST_F(ImageCommandsTest, FrameAndSelectionCommandsFollowTheirRules)
{
    struct Case {
        int id;
        // Each row gives a command and whether it should be enabled with one frame and with three.
        bool one;   // enabled on one frame without selection or template
        bool three; // enabled on three frames without selection or template
    };
    const Case cases[] = {
        {kCmdRemoveFrame, false, true}, {kCmdSelectAll, true, true},      {kCmdCrop, false, false},
        {kCmdClearSelection, false, false}, {kCmdTemplateArrow, false, false},
    };
    CChildFrame empty;
    // On an empty editor none of these commands is enabled.
    for (const Case& c : cases) EXPECT_FALSE(Enabled(empty, c.id)) << "empty editor: id " << c.id;
    for (int count : {1, 3}) {
        CChildFrame frame;
        Load(frame, Frames(count));
        for (const Case& c : cases)
            EXPECT_EQ(Enabled(frame, c.id), count == 1 ? c.one : c.three) << count << " frames: id " << c.id;
        // A selection enables crop and clear; a template the arrow.
        frame.OnCommand(kCmdSelectAll);
        // The selection that SelectAll makes enables both crop and clear, with one frame or three.
        EXPECT_TRUE(Enabled(frame, kCmdCrop)) << count;
        EXPECT_TRUE(Enabled(frame, kCmdClearSelection)) << count;
    }
}

TEST_F(ImageCommandsTest, RemoveFrameTakesTheCurrentFrameAsOneEdit)
{
    CChildFrame frame;
    const std::vector<Raster> frames = Frames(3);
    CIconView& view = Load(frame, frames);
    view.SelectFrame(1);
    const auto original = FrameBytes(view);

    // Removing the current frame 1 leaves the old frames 0 and 2. The current index stays 1 and
    // now shows what was frame 2.
    ASSERT_TRUE(frame.OnCommand(kCmdRemoveFrame));
    ASSERT_EQ(view.GetImage().GetFrameCount(), 2);
    EXPECT_TRUE(Bytes(*view.GetImage().ReadFrame(0)) == original[0]);
    EXPECT_TRUE(Bytes(*view.GetImage().ReadFrame(1)) == original[2]);
    EXPECT_EQ(view.GetCurrentFrame(), 1);
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Remove Frame"});
    EXPECT_TRUE(view.IsModified());

    // The last frame removed: the one before it is shown; one frame left
    // and the command disabled.
    ASSERT_TRUE(frame.OnCommand(kCmdRemoveFrame));
    EXPECT_EQ(view.GetImage().GetFrameCount(), 1);
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    EXPECT_FALSE(Enabled(frame, kCmdRemoveFrame));

    // Each removal is its own entry, so two undos give back all three frames unmodified.
    frame.OnCommand(kCmdUndo);
    frame.OnCommand(kCmdUndo);
    EXPECT_TRUE(FrameBytes(view) == original);
    EXPECT_FALSE(view.IsModified());
}

TEST_F(ImageCommandsTest, SelectAllLiftsTheWholeFrameWithoutAnEntry)
{
    CChildFrame frame;
    const std::vector<Raster> frames = Frames(1);
    CIconView& view = Load(frame, frames);

    // Select All switches to the select tool, sets the template to -2 and lifts the frame into a
    // floating selection, without an undo entry.
    ASSERT_TRUE(frame.OnCommand(kCmdSelectAll));

    EXPECT_EQ(view.GetDrawStyle() & kToolBits, uint32_t{ToolSelect});
    EXPECT_EQ(view.GetCurrentTemplate(), -2);
    const RasterRect sel = view.GetImage().GetSelectionRect(true);
    EXPECT_EQ(sel.left, 0);
    EXPECT_EQ(sel.top, 0);
    // The right and bottom edges equal the 13 × 9 frame size, so they lie just past the last
    // pixel.
    EXPECT_EQ(sel.right, 13);
    EXPECT_EQ(sel.bottom, 9);
    const Raster* lifted = view.GetImage().GetFloatingSelection();
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(lifted->GetWidth(), 13u);
    EXPECT_EQ(lifted->GetHeight(), 9u);
    // The lifted copy carries the frame's pixels.
    EXPECT_EQ(lifted->GetPixelColor(3, 4), frames[0].GetPixelColor(3, 4));
    EXPECT_TRUE(view.History().GetUndoLabels().empty());
}

TEST_F(ImageCommandsTest, CropKeepsTheSelectionRectangleOfTheCurrentFrame)
{
    struct Case {
        const char* what;
        RasterRect selection; // left, top, right, bottom on the canvas
        bool cropped;
        RasterRect edges;     // what the frame is cut to, frame coordinates
    };
    const Case cases[] = {
        {"inside", {2, 1, 9, 6}, true, {2, 1, 9, 6}},
        {"past the right and bottom edges", {8, 5, 40, 30}, true, {8, 5, 13, 9}},
        {"off the frame", {20, 20, 30, 30}, false, {}},
    };
    for (const Case& c : cases) {
        CChildFrame frame;
        const std::vector<Raster> frames = Frames(1);
        CIconView& view = Load(frame, frames);
        view.GetImage().SetSelectionRect(c.selection.left, c.selection.top, c.selection.right, c.selection.bottom, false);
        // Any selection enables Crop, even one that lies off the frame.
        ASSERT_TRUE(Enabled(frame, kCmdCrop)) << c.what;

        frame.OnCommand(kCmdCrop);

        // A crop that cannot happen adds no entry, leaves the frame unchanged and keeps the
        // selection.
        if (!c.cropped) {
            EXPECT_TRUE(view.History().GetUndoLabels().empty()) << c.what;
            EXPECT_TRUE(Bytes(*view.GetImage().ReadFrame(0)) == Bytes(frames[0])) << c.what;
            EXPECT_TRUE(view.GetImage().HasSelectionRect()) << c.what << ": a failed crop keeps the selection";
            continue;
        }
        Raster want;
        Raster source(frames[0]);
        // The expected frame is Crop applied to a copy with the edges already clipped to the
        // frame.
        ASSERT_TRUE(Crop(source, c.edges.left, c.edges.top, c.edges.right, c.edges.bottom, &want));
        const CFrameImage& have = *view.GetImage().ReadFrame(0);
        EXPECT_EQ(have.GetWidth(), want.GetWidth()) << c.what;
        EXPECT_EQ(have.GetHeight(), want.GetHeight()) << c.what;
        for (uint32_t y = 0; y < want.GetHeight(); ++y)
            for (uint32_t x = 0; x < want.GetWidth(); ++x)
                ASSERT_EQ(have.GetPixelColor(x, y), want.GetPixelColor(x, y)) << c.what << " at " << x << "," << y;
        // A crop adds the "Crop to selection" entry, drops the selection, marks the view modified
        // and undoes back to the source.
        EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Crop to selection"}) << c.what;
        EXPECT_FALSE(view.GetImage().HasSelectionRect()) << c.what;
        EXPECT_TRUE(view.IsModified()) << c.what;
        frame.OnCommand(kCmdUndo);
        EXPECT_TRUE(Bytes(*view.GetImage().ReadFrame(0)) == Bytes(frames[0])) << c.what << ": undo";
    }
}

TEST_F(ImageCommandsTest, ClearSelectionClearsTheRectangleOrRemovesTheTemplate)
{
    CChildFrame frame;
    const std::vector<Raster> frames = Frames(1);
    CIconView& view = Load(frame, frames);

    // The selection: on this 32-bit frame its rectangle becomes transparent
    // black (alpha 0); the rest keeps its colour and alpha.
    view.GetImage().SetSelectionRect(2, 3, 6, 5, false);
    // The template is set to -2, the value Select All leaves, before clearing.
    view.SetCurrentTemplate(-2);
    ASSERT_TRUE(frame.OnCommand(kCmdClearSelection));
    const CFrameImage& cleared = *view.GetImage().ReadFrame(0);
    const uint32_t h = cleared.GetHeight();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < cleared.GetWidth(); ++x) {
            // Selection rows count from the bottom of the frame, hence h - 1 - y. With h = 9,
            // selection rows 3 and 4 are frame rows 5 and 4. Four columns by two rows, eight
            // pixels, are cleared.
            const bool inside = x >= 2 && x < 6 && (h - 1 - y) >= 3 && (h - 1 - y) < 5;
            // Only the three colour channels are compared here. The alpha plane is checked
            // separately below.
            const RgbQuad want = inside ? MakeRgb(0, 0, 0) : frames[0].GetPixelColor(x, y);
            const RgbQuad have = cleared.GetPixelColor(x, y);
            ASSERT_TRUE(have.red == want.red && have.green == want.green && have.blue == want.blue)
                << x << "," << y << (inside ? " inside" : " outside");
            ASSERT_EQ(cleared.AlphaGet(x, y), inside ? 0 : frames[0].AlphaGet(x, y)) << x << "," << y;
        }
    // The rectangle clear is recorded as "Cut to selection", then undone before the template case.
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Cut to selection"});
    frame.OnCommand(kCmdUndo);

    // A template chosen: that layer goes.
    view.GetImage().SetSelectionRect(-1, -1, -1, -1, true);
    view.GetImage().GetFrame(0)->AddLayer(MakePicture(4, 4, 7));
    view.SetCurrentTemplate(0);
    ASSERT_TRUE(Enabled(frame, kCmdClearSelection));
    ASSERT_TRUE(frame.OnCommand(kCmdClearSelection));
    // The clear removes the chosen layer, resets the template to -1 and records its own label.
    EXPECT_EQ(view.GetImage().ReadFrame(0)->GetLayerCount(), 0);
    EXPECT_EQ(view.GetCurrentTemplate(), -1);
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Clear Selection, (Template)"});
    frame.OnCommand(kCmdUndo);
    // Undo brings the removed layer back.
    EXPECT_EQ(view.GetImage().ReadFrame(0)->GetLayerCount(), 1);
}

TEST_F(ImageCommandsTest, TemplateArrowTogglesAsAnEdit)
{
    CChildFrame frame;
    CIconView& view = Load(frame, Frames(1));
    view.GetImage().GetFrame(0)->AddLayer(MakePicture(4, 4, 7));
    // The save point is moved past the added layer, so only the arrow toggle makes the view
    // modified.
    view.MarkSavePoint(0, &view.GetImage());
    view.SetCurrentTemplate(0);
    // This reads the check mark the command table reports for the template arrow.
    auto checked = [&] {
        CommandState state;
        frame.OnUpdateCommand(kCmdTemplateArrow, state);
        return state.checked;
    };
    // This reports whether layer 0's arrow style has the kArrowHidden bit.
    const auto hidden = [&] { return (view.GetImage().ReadFrame(0)->GetLayer(0)->description.arrowStyle & kArrowHidden) != 0; };
    ASSERT_TRUE(Enabled(frame, kCmdTemplateArrow));
    const bool wasHidden = hidden();
    // The command is checked exactly when the arrow is not hidden.
    EXPECT_EQ(checked(), !wasHidden);

    ASSERT_TRUE(frame.OnCommand(kCmdTemplateArrow));

    // One toggle flips the hidden bit and the check mark, adds one undo entry and marks the view
    // modified.
    EXPECT_EQ(hidden(), !wasHidden);
    EXPECT_EQ(checked(), wasHidden);
    EXPECT_EQ(view.History().GetUndoLabels().size(), 1u);
    EXPECT_TRUE(view.IsModified());
    frame.OnCommand(kCmdUndo);
    // Undo restores the arrow's earlier hidden state.
    EXPECT_EQ(hidden(), wasHidden);
}

} // namespace
} // namespace vex
