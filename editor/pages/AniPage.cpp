/*
 * Builds the Ani page: four read-only fields in a form above a row of playback buttons, filled at
 * construction and on each Refresh. Refresh writes the title, creator and frame count only when
 * the active editor has a valid current frame, and otherwise leaves the last texts. It always
 * updates which playback buttons are enabled.
 */
#include "editor/pages/AniPage.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "editor/pages/AnimationFrame.h"
#include "editor/pages/PlaybackButtons.h"
#include "editor/pages/ReadOnlyField.h"
#include "editor/pages/SheetHost.h"

namespace vex {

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
    // The stretch keeps the form and the buttons at the top of the page.
    page->addStretch(1);
    Refresh();
}

void CToolBarAniPage::Refresh()
{
    if (const CFrameImage* frame = CurrentFrameOf(bar_)) {
        title_->setText(QStringLiteral("Ani Title."));
        creator_->setText(QStringLiteral("Creator."));
        // The frame count as DecodedFrameCount writes it.
        frameCount_->setText(DecodedFrameCount(*frame));
    }
    playback_->Refresh();
}

} // namespace vex
