// The Info page: where the image comes from, its size in pixels, inches and
// centimetres on this screen, the current frame's bit depth with Apply, and
// the hotspot.

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "editor/pages/InfoPage.h"
#include "editor/pages/ReadOnlyField.h"
#include "editor/pages/SheetHost.h"
#include "image/ShownDepth.h"

namespace vex {
namespace {

// Same order as radios_ and the label texts. Each bit count is also the radio's id in the button
// group.
constexpr std::array<int, 5> kDepths = {1, 4, 8, 24, 32};

// A missing editor, a missing frame and an invalid frame all give null, so callers test a single
// pointer.
const CFrameImage* FrameOf(const CIconView* editor, int32_t index)
{
    if (!editor) return nullptr;
    const CFrameImage* frame = editor->GetImage().ReadFrame(index);
    return frame && frame->IsValid() ? frame : nullptr;
}

} // namespace

SizeTexts MakeSizeTexts(int w, int h, int rx, int ry)
{
    // A screen that reports no resolution is taken as the usual 96 dpi.
    if (rx <= 0) rx = 96;
    if (ry <= 0) ry = 96;
    const double inchesW = double(w) / rx, inchesH = double(h) / ry;
    return {QString::asprintf("%.4f", inchesW), QString::asprintf("%.4f", inchesH),
            QString::asprintf("%.4f", inchesW * 2.54), QString::asprintf("%.4f", inchesH * 2.54),
            QString::asprintf("%d x %d dots per inches", rx, ry)};
}

// Builds a grid with source rows and a pixels, inches and cm table, then a bit depth box and a
// hotspot row. It ends with Refresh, so the page is filled from the active editor before it is
// first shown.
CToolBarInfoPage::CToolBarInfoPage(CSheetHost& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    setObjectName(QStringLiteral("InfoPage"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    path_ = MakeReadOnlyField(this, "path");
    name_ = MakeReadOnlyField(this, "name");
    index_ = MakeReadOnlyField(this, "index");
    width_ = MakeReadOnlyField(this, "width");
    height_ = MakeReadOnlyField(this, "height");
    inchesWidth_ = MakeReadOnlyField(this, "inchesWidth");
    inchesHeight_ = MakeReadOnlyField(this, "inchesHeight");
    cmWidth_ = MakeReadOnlyField(this, "cmWidth");
    cmHeight_ = MakeReadOnlyField(this, "cmHeight");
    grid->addWidget(new QLabel(QStringLiteral("Path:"), this), 0, 0);
    grid->addWidget(path_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 1, 0);
    grid->addWidget(name_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Image Index:"), this), 2, 0);
    grid->addWidget(index_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Width"), this), 3, 1, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Height"), this), 3, 2, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Pixels"), this), 4, 0);
    grid->addWidget(width_, 4, 1);
    grid->addWidget(height_, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Inches"), this), 5, 0);
    grid->addWidget(inchesWidth_, 5, 1);
    grid->addWidget(inchesHeight_, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("Cm"), this), 6, 0);
    grid->addWidget(cmWidth_, 6, 1);
    grid->addWidget(cmHeight_, 6, 2);
    resolution_ = new QLabel(this);
    resolution_->setObjectName(QStringLiteral("resolution"));
    grid->addWidget(resolution_, 7, 0, 1, 3);
    page->addLayout(grid);

    auto* depthBox = new QGroupBox(QStringLiteral("Bit Depth"), this);
    auto* depthLayout = new QGridLayout(depthBox);
    auto* group = new QButtonGroup(this);
    // The resource's texts, the trailing space of "8 " included.
    const char* texts[] = {"1", "4", "8 ", "24", "32"};
    // Because each radio's id is its bit count, idClicked hands ChooseDepth the bit count directly
    // rather than an index.
    for (size_t i = 0; i < kDepths.size(); ++i) {
        radios_[i] = new QRadioButton(QLatin1String(texts[i]), depthBox);
        radios_[i]->setObjectName(QStringLiteral("bpp%1").arg(kDepths[i]));
        group->addButton(radios_[i], kDepths[i]);
        depthLayout->addWidget(radios_[i], 0, int(i));
    }
    connect(group, &QButtonGroup::idClicked, this, &CToolBarInfoPage::ChooseDepth);
    depth_ = new QLabel(depthBox);
    depth_->setObjectName(QStringLiteral("depth"));
    // The depth text spans the first three radio columns, and Apply takes the last two.
    depthLayout->addWidget(depth_, 1, 0, 1, 3);
    apply_ = new QPushButton(QStringLiteral("&Apply"), depthBox);
    apply_->setObjectName(QStringLiteral("apply"));
    connect(apply_, &QPushButton::clicked, this, &CToolBarInfoPage::Apply);
    depthLayout->addWidget(apply_, 1, 3, 1, 2);
    page->addWidget(depthBox);

    auto* hotspotRow = new QHBoxLayout;
    setHotspot_ = new QPushButton(QStringLiteral("Set Hotspot"), this);
    setHotspot_->setObjectName(QStringLiteral("setHotspot"));
    connect(setHotspot_, &QPushButton::clicked, this, &CToolBarInfoPage::SetHotspot);
    hotspot_ = new QLabel(this);
    hotspot_->setObjectName(QStringLiteral("hotspot"));
    hotspotRow->addWidget(setHotspot_);
    hotspotRow->addWidget(hotspot_, 1);
    page->addLayout(hotspotRow);
    page->addStretch(1);
    Refresh();
}

// Null for any bit count outside kDepths. The fixed call with 4 in RefreshDepth always finds a
// radio.
QRadioButton* CToolBarInfoPage::DepthRadio(int bits) const
{
    for (size_t i = 0; i < kDepths.size(); ++i)
        if (kDepths[i] == bits) return radios_[i];
    return nullptr;
}

// Only stores the values. They show on the next Refresh, which the bar's Update runs right after
// calling this.
void CToolBarInfoPage::SetSource(const std::optional<QString>& path, int frameIndex)
{
    source_ = path;
    frameIndex_ = frameIndex;
}

// A set override wins over the screen. Otherwise the screen's logical dpi is rounded, and 96 × 96
// is used when there is no screen. MakeSizeTexts also maps zero or negative values to 96.
std::pair<int, int> CToolBarInfoPage::Resolution() const
{
    if (dpiOverride_) return *dpiOverride_;
    const QScreen* s = screen();
    if (!s) return {96, 96};
    return {qRound(s->logicalDotsPerInchX()), qRound(s->logicalDotsPerInchY())};
}

void CToolBarInfoPage::Refresh()
{
    const CIconView* editor = bar_.ActiveEditor();
    // The current frame drives the depth and hotspot parts. The size texts below always describe
    // frame 0.
    const CFrameImage* current = editor ? FrameOf(editor, editor->GetCurrentFrame()) : nullptr;
    RefreshDepth(current);
    // A never-saved image, or a file that cannot be read (removed
    // meanwhile), has nothing to describe: the last file's texts stay.
    if (source_ && editor && editor->GetPathName() && QFile(*source_).open(QIODevice::ReadOnly)) {
        path_->setText(QFileInfo(*source_).absoluteFilePath());
        path_->setCursorPosition(0);
        // A long path does not fit the bar: the whole of it shows on hover.
        path_->setToolTip(path_->text());
        // A negative frame index shows as 0. The trailing space matches the "0 " of an untitled
        // image.
        index_->setText(QString::asprintf("%lu ", static_cast<unsigned long>(std::max(frameIndex_, 0))));
        if (const CFrameImage* first = FrameOf(editor, 0)) FillFileTexts(first, QFileInfo(*source_).fileName());
    } else if (editor && !editor->GetPathName() && !editor->Document().UntitledName().isEmpty()) {
        // An image made here has no file: its name stands for the path.
        const QString& name = editor->Document().UntitledName();
        path_->setText(name);
        path_->setToolTip(name);
        index_->setText(QStringLiteral("0 "));
        if (const CFrameImage* first = FrameOf(editor, 0)) FillFileTexts(first, name);
    }
    RefreshHotspot(current);
}

void CToolBarInfoPage::FillFileTexts(const CFrameImage* first, const QString& name)
{
    name_->setText(name);
    name_->setCursorPosition(0);
    const int w = int(first->GetWidth()), h = int(first->GetHeight());
    width_->setText(QString::asprintf("%d", w));
    height_->setText(QString::asprintf("%d", h));
    const auto [rx, ry] = Resolution();
    const SizeTexts t = MakeSizeTexts(w, h, rx, ry);
    inchesWidth_->setText(t.inchesWidth);
    inchesHeight_->setText(t.inchesHeight);
    cmWidth_->setText(t.cmWidth);
    cmHeight_->setText(t.cmHeight);
    resolution_->setText(t.resolution);
}

void CToolBarInfoPage::RefreshDepth(const CFrameImage* current)
{
    // Radio 4 is checked first, so it stays checked when there is no frame or when the shown depth
    // has no radio. In the second case selectedDepth_ becomes 4. For example, a 16-bit shown depth
    // gives selected 4 against current 16, and Apply is enabled.
    DepthRadio(4)->setChecked(true);
    // -1 marks no frame. ChooseDepth and Apply rely on values above 0 meaning a frame exists.
    currentDepth_ = current ? int(ShownBpp(*current)) : -1;
    selectedDepth_ = -1;
    if (current) {
        selectedDepth_ = 4;
        if (QRadioButton* radio = DepthRadio(currentDepth_)) {
            radio->setChecked(true);
            selectedDepth_ = currentDepth_;
        }
    }
    for (QRadioButton* radio : radios_) radio->setEnabled(current != nullptr);
    // A 24-bit frame with alpha is a 32-bit picture.
    QString shown;
    // Example: ShownBpp 32 with GetBpp 24 reads "32 bpp (24 + alpha)". When the two are equal,
    // only the shown depth appears.
    if (current && ShownBpp(*current) != current->GetBpp())
        shown = QString::asprintf("%d bpp (%d + alpha)", currentDepth_, int(current->GetBpp()));
    else if (current) shown = QString::asprintf("%d bpp", currentDepth_);
    depth_->setText(shown);
    // Apply is enabled only when a frame exists and the selected depth differs from the current
    // one.
    apply_->setEnabled(current && selectedDepth_ != currentDepth_);
}

void CToolBarInfoPage::RefreshHotspot(const CFrameImage* current)
{
    setHotspot_->setEnabled(current != nullptr);
    hotspot_->setEnabled(current != nullptr);
    hotspot_->setText(current ? QString::asprintf("Current: (%d,%d)", int(current->GetHotspotX()),
                                                  int(current->GetHotspotY()))
                              : QStringLiteral("Current:"));
}

void CToolBarInfoPage::ChooseDepth(int bits)
{
    selectedDepth_ = bits;
    // currentDepth_ > 0 stands for a current frame. Picking the frame's own depth disables Apply
    // again.
    apply_->setEnabled(currentDepth_ > 0 && bits != currentDepth_);
}

void CToolBarInfoPage::Apply()
{
    // selectedDepth_ > 0 skips the no-frame case. The Refresh that follows re-reads the frame's
    // depth and disables Apply again when the change took effect.
    if (CIconView* editor = bar_.ActiveEditor(); editor && selectedDepth_ > 0)
        editor->ChangeBitDepth(uint32_t(selectedDepth_));
    Refresh();
}

void CToolBarInfoPage::SetHotspot()
{
    // Only switches the editor to the hotspot tool, and only when the image has frames. The point
    // itself is chosen in the editor, and the "Current:" text changes on a later Refresh.
    if (CIconView* editor = bar_.ActiveEditor(); editor && editor->HasFrames()) editor->SelectTool(ToolHotspot);
}

} // namespace vex
