#pragma once
// The Gif page of the tool sheet: the frame count and the comment with its
// Edit button, with the playback buttons.

#include <QWidget>

#include "editor/pages/PlaybackButtons.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vex {

class CSheetHost;

class CToolBarGifPage : public QWidget {
    Q_OBJECT
public:
    CToolBarGifPage(CSheetHost& bar, QWidget* parent);
    void Refresh();
    // Edit: makes the comment editable, or stores it and makes it read-only.
    void Edit();

    QLineEdit* TitleText() const { return title_; }
    QLineEdit* FrameCountText() const { return frameCount_; }
    QPlainTextEdit* CommentBox() const { return comment_; }
    QPushButton* EditButton() const { return edit_; }
    // Says when a stored comment was cut to fit.
    QLabel* NoteText() const { return note_; }
    CPlaybackButtons* Playback() const { return playback_; }

private:
    CSheetHost& bar_;
    QLineEdit* title_ = nullptr;
    QLineEdit* frameCount_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLabel* note_ = nullptr;
    CPlaybackButtons* playback_ = nullptr;
};

} // namespace vex
