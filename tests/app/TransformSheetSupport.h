#pragma once
// The rig of the colour transform sheet's tests: an editor with small
// pictures, the sheet driven in place of its event loop, and the operations
// applied directly to compare with.

#include <QPushButton>

#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/transform/TransformPage.h"
#include "window/ChildCommands.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/dialogs/transform/TransformSheet.h"
#include "processing/OperationTable.h"
#include "processing/Resize.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex::test {

using Answer = CEditExecutor::Answer;

inline bool SamePixels(const Raster& a, const Raster& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp()) return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) return false;
    return true;
}

inline std::vector<proc::ParamValue> Numbers(std::initializer_list<double> values)
{
    std::vector<proc::ParamValue> out;
    for (double v : values) {
        proc::ParamValue p;
        p.number = v;
        out.push_back(p);
    }
    return out;
}

inline Raster Applied(const Raster& frame, const char* operation, const std::vector<proc::ParamValue>& args)
{
    Raster copy(frame);
    EXPECT_TRUE(proc::FindOperation(operation)->run(copy, args)) << operation;
    return copy;
}

// What the preview should show: the frame reduced with the nearest pixel to
// fit the area, then the operation.
inline Raster Reduced(const Raster& frame, QSize area)
{
    const QSize size = TransformPreviewSize(QSize(int(frame.GetWidth()), int(frame.GetHeight())), area);
    Raster copy(frame);
    EXPECT_TRUE(Resize(copy, size.width(), size.height(), ResizeMethod::NearestPixel));
    return copy;
}

// Each menu command, the page it opens, and what OK right away applies.
struct CommandCase {
    int id;
    int page;
    const char* operation;
    std::vector<proc::ParamValue> startArgs;
    const char* singleLabel;
    const char* multiLabel;
};

inline const std::vector<CommandCase>& TransformCommands()
{
    static const std::vector<CommandCase> cases = {
        {kCmdThreshold, kThresholdPage, "Threshold", Numbers({128}), "Update Threshold Single-Frame",
         "Update Threshold Multi-Frame"},
        // The gamma of position 30, 1.1764706, travels in thousandths.
        {kCmdGamma, kGammaPage, "Gamma", Numbers({1.176}), "Update Gamma Single-Frame", "Update Gamma Multi-Frame"},
        {kCmdHueSaturation, kColorizePage, "Colorize", Numbers({128, 128}), "Colorize Single-Frame",
         "Colorize Multi-Frame"},
        {kCmdRgb, kColorizeRgbPage, "ColorizeRGB", Numbers({128, 128, 128}), "Colorize (RGB) Single-Frame",
         "Colorize (RGB) Multi-Frame"},
    };
    return cases;
}

class TransformSheetTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        childWindow_ = std::make_unique<CChildFrame>();
        view_ = std::make_unique<CIconView>();
    }
    void TearDown() override
    {
        SetDialogDriver(nullptr);
        view_.reset();
        childWindow_.reset();
        AppTest::TearDown();
    }

    // `count` frames of w x h; `bits` below 24 makes them paletted.
    void Load(int count, uint32_t bits = 24, uint32_t w = 12, uint32_t h = 9)
    {
        auto make = [&](int i) {
            Raster r = MakePicture(w, h, uint8_t(10 + 70 * i), 5);
            if (bits < 24) {
                EXPECT_TRUE(r.DecreaseBpp(bits, false));
            }
            return r;
        };
        const Raster first = make(0);
        view_->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
        ASSERT_TRUE(view_->SetImage(QString(), &first, 0));
        for (int i = 1; i < count; ++i) view_->GetImage().Append(make(i));
        view_->MarkSavePoint(0, &view_->GetImage());
        view_->Executor().SetQuestion([this](const QString& text, const QString&) {
            asked_.push_back(text);
            return answer_;
        });
    }

    // Runs menu command `id` with `drive` working the sheet in place of its
    // event loop; drive returns the dialog's result.
    void Run(int id, std::function<int(CTransformSheet&)> drive)
    {
        opened_ = 0;
        SetDialogDriver([this, drive](QDialog& d) {
            ++opened_;
            auto* sheet = dynamic_cast<CTransformSheet*>(&d);
            EXPECT_NE(sheet, nullptr) << "another dialog opened";
            return sheet ? drive(*sheet) : int(QDialog::Rejected);
        });
        ChildCommandContext context{*childWindow_, *view_};
        ASSERT_TRUE(CChildFrame::Commands().Run(&context, id)) << id;
        EXPECT_EQ(opened_, 1) << id;
    }

    static int Ok(CTransformSheet& s)
    {
        s.OkButton()->click();
        return s.result();
    }
    static int Cancel(CTransformSheet& s)
    {
        s.CancelButton()->click();
        return s.result();
    }

    std::vector<std::string> Labels() const { return view_->History().GetUndoLabels(); }
    const CFrameImage& Frame(int i) const { return *view_->GetImage().ReadFrame(i); }
    std::vector<Raster> Frames() const
    {
        std::vector<Raster> out;
        for (int i = 0; i < view_->GetImage().GetFrameCount(); ++i) out.emplace_back(Frame(i));
        return out;
    }

    std::unique_ptr<CChildFrame> childWindow_;
    std::unique_ptr<CIconView> view_;
    Answer answer_ = Answer::Yes;
    std::vector<QString> asked_;
    int opened_ = 0;
};

} // namespace vex::test
