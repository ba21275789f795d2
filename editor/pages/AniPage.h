#pragma once
// The Ani page of the tool sheet: an animated cursor's title, creator and
// counts, with the playback buttons.

#include <QWidget>

#include "editor/pages/PlaybackButtons.h"

class QLineEdit;

namespace vex {

class CSheetHost;

class CToolBarAniPage : public QWidget {
    Q_OBJECT
public:
    CToolBarAniPage(CSheetHost& bar, QWidget* parent);
    void Refresh();

    QLineEdit* TitleText() const { return title_; }
    QLineEdit* CreatorText() const { return creator_; }
    QLineEdit* FrameCountText() const { return frameCount_; }
    QLineEdit* StepCountText() const { return stepCount_; }
    CPlaybackButtons* Playback() const { return playback_; }

private:
    CSheetHost& bar_;
    QLineEdit* title_ = nullptr;
    QLineEdit* creator_ = nullptr;
    QLineEdit* frameCount_ = nullptr;
    QLineEdit* stepCount_ = nullptr;
    CPlaybackButtons* playback_ = nullptr;
};

} // namespace vex
