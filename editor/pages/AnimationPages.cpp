// The Ani and Gif pages: the decoder's frame count, the GIF comment with its
// Edit button, and the playback buttons both pages share.

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "editor/pages/InfoPages.h"
#include "editor/pages/SheetHost.h"
#include "resources/Commands.h"

namespace vex {
namespace {

// One playback button: the command it runs, the text it shows, and its tooltip.
struct PlaybackButton {
    int id;
    const char* text;
    const char* tip;
};
// The buttons in display order; buttons_ holds them at the same indexes, which Button and Refresh
// rely on.
constexpr std::array<PlaybackButton, 5> kPlayback = {{
    {kCmdPrevFrame, "<<", "Previous frame"},
    {kCmdPlay, ">", "Play"},
    {kCmdStop, "-", "Stop"},
    {kCmdPause, "||", "Pause"},
    {kCmdNextFrame, ">>", "Next frame"},
}};

// Null without an active editor, or when its current frame is missing or invalid.
const CFrameImage* CurrentFrameOf(const CSheetHost& bar)
{
    const CIconView* editor = bar.ActiveEditor();
    if (!editor) return nullptr;
    const CFrameImage* frame = editor->GetImage().ReadFrame(editor->GetCurrentFrame());
    return frame && frame->IsValid() ? frame : nullptr;
}

QString DecodedFrameCount(const CFrameImage& frame)
{
    // Negative counts show as 0, followed by a space; for example, 5 frames give "5 ".
    return QString::asprintf("%lu ", static_cast<unsigned long>(std::max(frame.GetNumFrames(), 0)));
}

} // namespace

// Each click runs its command through the sheet host; the enabled states change only in Refresh.
CPlaybackButtons::CPlaybackButtons(CSheetHost& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < kPlayback.size(); ++i) {
        const PlaybackButton& b = kPlayback[i];
        auto* button = new QToolButton(this);
        // The object name carries the command id, so each button can be found by name.
        button->setObjectName(QStringLiteral("playback%1").arg(b.id));
        button->setText(QLatin1String(b.text));
        button->setToolTip(QLatin1String(b.tip));
        // With a null icon the button shows only its text; otherwise it also shows the icon at 16
        // x 15.
        const QIcon icon = bar_.CommandIcon(b.id);
        if (!icon.isNull()) {
            button->setIcon(icon);
            button->setIconSize(QSize(16, 15));
        }
        // The id is captured by value, so each button runs its own command.
        connect(button, &QToolButton::clicked, this, [this, id = b.id] { bar_.RunChildCommand(id); });
        row->addWidget(button);
        buttons_[i] = button;
    }
    row->addStretch(1);
}

// Looks the id up in the table order; null for an id the table lacks.
QToolButton* CPlaybackButtons::Button(int id) const
{
    for (size_t i = 0; i < kPlayback.size(); ++i)
        if (kPlayback[i].id == id) return buttons_[i];
    return nullptr;
}

void CPlaybackButtons::Refresh()
{
    // Asks the host every time; no enabled state is kept between calls.
    for (size_t i = 0; i < kPlayback.size(); ++i) buttons_[i]->setEnabled(bar_.ChildCommandEnabled(kPlayback[i].id));
}

// Four read-only fields over the playback row; the Refresh at the end fills them from the current
// frame, if there is one.
CToolBarAniPage::CToolBarAniPage(CSheetHost& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    setObjectName(QStringLiteral("AniPage"));
    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    title_ = MakeReadOnlyField(this, "title");
    creator_ = MakeReadOnlyField(this, "creator");
    frameCount_ = MakeReadOnlyField(this, "frameCount");
    stepCount_ = MakeReadOnlyField(this, "stepCount");
    form->addRow(QStringLiteral("Title:"), title_);
    form->addRow(QStringLiteral("Creator:"), creator_);
    form->addRow(QStringLiteral("Frame Count:"), frameCount_);
    form->addRow(QStringLiteral("Step Count:"), stepCount_);
    page->addLayout(form);
    playback_ = new CPlaybackButtons(bar_, this);
    page->addWidget(playback_);
    page->addStretch(1);
    Refresh();
}

void CToolBarAniPage::Refresh()
{
    // Without a valid frame, the fields keep their previous texts.
    if (const CFrameImage* frame = CurrentFrameOf(bar_)) {
        title_->setText(QStringLiteral("Ani Title."));
        creator_->setText(QStringLiteral("Creator."));
        frameCount_->setText(DecodedFrameCount(*frame));
    }
    playback_->Refresh();
}

// The Gif page: title and frame count fields, the comment box (read-only until Edit is checked),
// the Edit button with a note beside it, and the playback row.
CToolBarGifPage::CToolBarGifPage(CSheetHost& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    setObjectName(QStringLiteral("GifPage"));
    auto* page = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    title_ = MakeReadOnlyField(this, "title");
    frameCount_ = MakeReadOnlyField(this, "frameCount");
    form->addRow(QStringLiteral("Title:"), title_);
    form->addRow(QStringLiteral("Frame Count:"), frameCount_);
    page->addLayout(form);
    page->addWidget(new QLabel(QStringLiteral("Comment:"), this));
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName(QStringLiteral("comment"));
    comment_->setReadOnly(true);
    // Tab moves focus out of the box instead of typing a tab.
    comment_->setTabChangesFocus(true);
    comment_->setMinimumHeight(60);
    // Stretch factor 1 gives the comment box the page's spare height.
    page->addWidget(comment_, 1);
    auto* editRow = new QHBoxLayout;
    edit_ = new QPushButton(QStringLiteral("&Edit"), this);
    edit_->setObjectName(QStringLiteral("edit"));
    // Checkable, so its checked state shows edit mode; Edit keeps it in step with the box's
    // read-only flag.
    edit_->setCheckable(true);
    connect(edit_, &QPushButton::clicked, this, &CToolBarGifPage::Edit);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    editRow->addWidget(edit_);
    editRow->addWidget(note_, 1);
    page->addLayout(editRow);
    playback_ = new CPlaybackButtons(bar_, this);
    page->addWidget(playback_);
    Refresh();
}

void CToolBarGifPage::Refresh()
{
    const CFrameImage* frame = CurrentFrameOf(bar_);
    if (frame) {
        title_->setText(QStringLiteral("Gif Title."));
        frameCount_->setText(DecodedFrameCount(*frame));
        // What the user is typing is not replaced under their hands.
        if (comment_->isReadOnly()) comment_->setPlainText(QString::fromUtf8(frame->GetComment()));
    }
    // While editing, Edit stays enabled even with no frame, so the text can still be stored;
    // outside edit mode it needs a frame.
    edit_->setEnabled(frame != nullptr || !comment_->isReadOnly());
    playback_->Refresh();
}

// Toggles edit mode. The first press makes the box writable and focuses it; the second stores the
// text through the active editor and returns to read-only.
void CToolBarGifPage::Edit()
{
    if (comment_->isReadOnly()) {
        comment_->setReadOnly(false);
        edit_->setChecked(true);
        note_->clear();
        comment_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set by SetImageComment when it shortened the text.
    bool truncated = false;
    CIconView* editor = bar_.ActiveEditor();
    // Without an editor nothing is stored, but the box still leaves edit mode.
    const bool stored = editor && editor->SetImageComment(comment_->toPlainText(), &truncated);
    comment_->setReadOnly(true);
    edit_->setChecked(false);
    // The note appears only when the store succeeded and the text was cut; otherwise it is
    // cleared.
    note_->setText(stored && truncated ? QStringLiteral("The comment was cut to 255 bytes.") : QString());
    // Runs after the box is read-only again, so it reloads the comment as stored.
    Refresh();
}

} // namespace vex
