// The palette page keeps a copy of the current frame's palette; an edited
// entry goes back to the frame as one edit ("Updated Palette.") through the
// edit route, which commits a floating selection first, records the undo
// entry and marks the image modified.

#include "editor/pages/PalettePage.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "editor/pages/PaletteGrid.h"
#include "editor/pages/SheetHost.h"
#include "image/PaletteFile.h"

namespace vex {
namespace {

// The palette update is no menu command: the page starts it. Worker
// operation 36 sets the entries on the current frame only.
constexpr EditCommand kPaletteUpdate{0, "SetPalette", nullptr, "Updated Palette.", "Updated Palette.",
                                     EditRun::Workers};

// Default suffix "pal" is set below, so a saved name typed without an extension still ends in
// .pal.
const QString kFileFilter = QStringLiteral("Palette File, (*.pal)");

QString ShowFileDialog(QWidget* parent, bool save)
{
    QFileDialog dialog(parent, save ? QStringLiteral("Save file") : QStringLiteral("Open file"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(kFileFilter);
    dialog.setDefaultSuffix(QStringLiteral("pal"));
    // A rejected dialog and an empty selection both give an empty string, which LoadFile and
    // SaveFile treat as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

std::optional<QColor> ShowColourDialog(QWidget* parent, const QColor& initial)
{
    // An invalid colour is what the dialog returns on cancel; it becomes nullopt here.
    const QColor chosen = QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

} // namespace

// ---- the page ----

CToolBarPalette::CToolBarPalette(CSheetHost& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    setObjectName(QStringLiteral("PalettePage"));
    // These dialog defaults can be replaced through SetPrompt, SetColourChooser and
    // SetFileChooser.
    prompt_ = [this](const PromptRequest& r) { return ShowPrompt(this, r); };
    chooseColour_ = &ShowColourDialog;
    chooseFile_ = &ShowFileDialog;

    auto* page = new QVBoxLayout(this);
    grid_ = new CPaletteGrid(*this, this);
    page->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    // For index -1 InfoText shows index 0, because it clamps with max.
    info_ = new QLabel(InfoText(-1, RgbQuad{}), this);
    info_->setObjectName(QStringLiteral("paletteInfo"));
    // Wide enough for the widest entry, so no value is cut off.
    const QString widest = InfoText(255, RgbQuad{255, 255, 255, 255});
    // The width is measured with tabs expanded, matching how the label lays out the tab in
    // InfoText.
    info_->setMinimumWidth(info_->fontMetrics().size(Qt::TextExpandTabs, widest).width());
    row->addWidget(info_, 1);
    auto* buttons = new QVBoxLayout;
    alphaBox_ = new QCheckBox(QStringLiteral("Edit alpha"), this);
    alphaBox_->setObjectName(QStringLiteral("editAlpha"));
    load_ = new QPushButton(QStringLiteral("&Load..."), this);
    load_->setObjectName(QStringLiteral("loadPalette"));
    save_ = new QPushButton(QStringLiteral("&Save..."), this);
    save_->setObjectName(QStringLiteral("savePalette"));
    buttons->addWidget(alphaBox_);
    buttons->addWidget(load_);
    buttons->addWidget(save_);
    row->addLayout(buttons);
    page->addLayout(row);

    // Toggling changes only what the cells show and which byte EditEntry changes; the entries stay
    // as they are.
    connect(alphaBox_, &QCheckBox::toggled, this, [this](bool on) {
        editAlpha_ = on;
        grid_->update();
    });
    connect(load_, &QPushButton::clicked, this, &CToolBarPalette::LoadFile);
    connect(save_, &QPushButton::clicked, this, &CToolBarPalette::SaveFile);
}

QString CToolBarPalette::InfoText(int index, const RgbQuad& entry)
{
    return QString::asprintf("RGBA \t= (%d,%d,%d,%d)\nIndex\t= %d", entry.red, entry.green, entry.blue, entry.reserved,
                             std::max(index, 0));
}

RgbQuad CToolBarPalette::Entry(int index) const
{
    // The grid asks only for indices below Count. Slots past count_ may still hold a previous
    // frame's colours.
    return index >= 0 && index < kCellCount ? entries_[size_t(index)] : RgbQuad{};
}

void CToolBarPalette::Refresh()
{
    const CIconView* editor = bar_.ActiveEditor();
    // std::as_const selects the const GetImage, since the page only reads the frame here.
    const CFrameImage* frame = editor ? std::as_const(*editor).GetImage().GetFrame(editor->GetCurrentFrame()) : nullptr;
    const RgbQuad* palette = frame ? frame->GetPalette() : nullptr;
    // The count is clamped to the 256 cells. A frame without a palette gives 0.
    count_ = palette ? int(std::min<uint32_t>(frame->GetNumColors(), kCellCount)) : 0;
    // With no palette, count_ is 0, so this copies nothing; entries_ only serves as a non-null
    // source.
    std::copy_n(palette ? palette : entries_.data(), count_, entries_.begin());
    // For example, if entry 200 was selected and the new frame has 16 colours, the selection is
    // dropped to -1.
    if (selected_ >= count_) selected_ = -1;
    grid_->update();
}

void CToolBarPalette::Select(int index)
{
    if (index < 0 || index >= count_) return;
    // The text is refreshed even for the already selected index, because its entry may have
    // changed since.
    info_->setText(InfoText(index, entries_[size_t(index)]));
    if (index == selected_) return;
    selected_ = index;
    grid_->update();
}

void CToolBarPalette::EditEntry(int index)
{
    if (index < 0 || index >= count_) return;
    RgbQuad& entry = entries_[size_t(index)];
    const QColor initial = editAlpha_ ? GreyOf(entry.reserved) : QColor(entry.red, entry.green, entry.blue);
    const std::optional<QColor> chosen = chooseColour_(this, initial);
    // A cancel, or a colour equal to the initial one, makes no edit and adds no undo entry.
    if (!chosen || chosen->rgb() == initial.rgb()) return;
    if (editAlpha_) {
        // In alpha mode the dialog shows a grey, and only the chosen colour's red channel becomes
        // the fourth byte.
        entry.reserved = uint8_t(chosen->red());
    } else {
        entry.red = uint8_t(chosen->red());
        entry.green = uint8_t(chosen->green());
        entry.blue = uint8_t(chosen->blue());
    }
    changed_ = true;
    selected_ = index;
    info_->setText(InfoText(index, entry));
    grid_->update();
    // Each accepted edit goes to the frame at once as its own undoable step.
    Apply();
}

void CToolBarPalette::Apply()
{
    CIconView* editor = bar_.ActiveEditor();
    if (!editor || count_ == 0) return;
    proc::ParamValue colours;
    // Only the first count_ entries are sent, so the frame's colour count is unchanged.
    colours.colours.assign(entries_.begin(), entries_.begin() + count_);
    const proc::ParamValue args[] = {colours};
    // A refused or cancelled edit leaves the frame as it was: show it again.
    if (!editor->Executor().Run(kPaletteUpdate, args)) Refresh();
}

QMessageBox::StandardButton CToolBarPalette::Tell(const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    // Uses a single OK button and no default button.
    return prompt_(PromptRequest{text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton});
}

void CToolBarPalette::LoadFile()
{
    const QString path = chooseFile_(this, false);
    if (path.isEmpty()) return;
    // encodeName converts the path to the local 8-bit file-name encoding expected by the
    // std::string reader.
    const PaletteFile file = ReadPaletteFile(QFile::encodeName(path).toStdString());
    const QString tooMany = QStringLiteral("Too many colors");
    switch (file.status) {
    case PaletteFileStatus::CannotOpen:
        // A file that cannot be opened is skipped without any message.
        return;
    case PaletteFileStatus::Problem:
        Tell(QStringLiteral("There was a problem loading the palette.\nIt could be because...\nYou do not have access "
                            "to the file or\nthe contents are unknown"),
             QStringLiteral("Problem Loading"), QMessageBox::Information);
        return;
    case PaletteFileStatus::TooManyColours:
        Tell(QStringLiteral("The file was opened ok.\nBut there appear to be too many colors in it."), tooMany,
             QMessageBox::Information);
        return;
    case PaletteFileStatus::Read:
        break;
    }
    // The warning appears whenever the file's colour count differs from count_; the load goes on
    // either way.
    if (file.entries.size() != size_t(count_))
        Tell(QStringLiteral("The file was opened ok.\nBut there are more colors in it than presently available."),
             tooMany, QMessageBox::Warning);
    // This snapshot lets the page apply only when the loaded colours really differ.
    const std::array<RgbQuad, 256> before = entries_;
    // count_ is passed as the limit, so the page never takes more entries than the frame has.
    CopyPaletteEntries(file, entries_.data(), uint32_t(count_));
    if (selected_ >= 0) info_->setText(InfoText(selected_, entries_[size_t(selected_)]));
    grid_->update();
    // The loaded colours go to the frame at once: kept only in the page,
    // they would be lost at the next change of frame.
    if (entries_ != before) {
        changed_ = true;
        Apply();
    }
}

void CToolBarPalette::SaveFile()
{
    const QString path = chooseFile_(this, true);
    if (path.isEmpty()) return;
    // On success the method returns without a message.
    if (WritePaletteFile(QFile::encodeName(path).toStdString(), entries_.data(), uint32_t(count_))) return;
    Tell(QStringLiteral("The palette could not be saved to\n%1").arg(QDir::toNativeSeparators(path)),
         QStringLiteral("Problem Saving"), QMessageBox::Warning);
}

} // namespace vex
