// The Gif page: the decoder's frame count and the GIF comment with its
// Edit button.

#include "editor/pages/GifPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "editor/pages/AnimationFrame.h"
#include "editor/pages/PlaybackButtons.h"
#include "editor/pages/ReadOnlyField.h"
#include "editor/pages/SheetHost.h"

namespace vex {

// Builds the page and fills it at once through Refresh. The comment box starts read-only, which is
// the state in which Refresh may overwrite it with the frame's stored comment.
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
    comment_->setTabChangesFocus(true);
    comment_->setMinimumHeight(60);
    page->addWidget(comment_, 1);
    auto* editRow = new QHBoxLayout;
    edit_ = new QPushButton(QStringLiteral("&Edit"), this);
    edit_->setObjectName(QStringLiteral("edit"));
    // Checkable, so the pressed look shows that the comment is being edited. Edit sets the checked
    // state itself on each press, so it always matches the box's read-only state.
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
    // With no current frame the title, frame count and comment keep their last texts.
    const CFrameImage* frame = CurrentFrameOf(bar_);
    if (frame) {
        title_->setText(QStringLiteral("Gif Title."));
        frameCount_->setText(DecodedFrameCount(*frame));
        // What the user is typing is not replaced under their hands.
        if (comment_->isReadOnly()) comment_->setPlainText(QString::fromUtf8(frame->GetComment()));
    }
    // While editing, the button stays enabled even if the frame goes away, so the user can always
    // leave edit mode.
    edit_->setEnabled(frame != nullptr || !comment_->isReadOnly());
    playback_->Refresh();
}

void CToolBarGifPage::Edit()
{
    // First press: unlocks the box, clears any earlier note and moves focus into the text.
    if (comment_->isReadOnly()) {
        comment_->setReadOnly(false);
        edit_->setChecked(true);
        note_->clear();
        comment_->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool truncated = false;
    CIconView* editor = bar_.ActiveEditor();
    // Without an editor nothing is stored. The box still turns read-only, so the following Refresh
    // replaces the typed text with the frame's comment whenever a frame exists.
    const bool stored = editor && editor->SetImageComment(comment_->toPlainText(), &truncated);
    comment_->setReadOnly(true);
    edit_->setChecked(false);
    note_->setText(stored && truncated ? QStringLiteral("The comment was cut to 255 bytes.") : QString());
    // The box is read-only again, so this reloads the comment as stored, including any cut to 255
    // bytes.
    Refresh();
}

} // namespace vex
