#pragma once
// The playback buttons of the Ani and Gif pages.

#include <array>

#include <QWidget>

class QToolButton;

namespace vex {

class CSheetHost;

// Previous, play, stop, pause and next: the active child window's commands,
// enabled by the same rule as its own buttons.
class CPlaybackButtons : public QWidget {
    Q_OBJECT
public:
    CPlaybackButtons(CSheetHost& bar, QWidget* parent);
    QToolButton* Button(int id) const;
    void Refresh();

private:
    CSheetHost& bar_;
    std::array<QToolButton*, 5> buttons_{};
};

} // namespace vex
