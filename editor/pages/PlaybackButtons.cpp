/*
 * Builds the row of five playback tool buttons from the kPlayback table and sends each click to
 * the active child window's command through CSheetHost. Refresh enables each button according to
 * the host's ChildCommandEnabled. The table's order fixes both the order of the buttons on screen
 * and their slots in buttons_, which Button() searches by command id.
 */
#include "editor/pages/PlaybackButtons.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "editor/pages/SheetHost.h"
#include "resources/Commands.h"

namespace vex {
namespace {

struct PlaybackButton {
    int id;
    const char* text;
    const char* tip;
};
constexpr std::array<PlaybackButton, 5> kPlayback = {{
    {kCmdPrevFrame, "<<", "Previous frame"},
    {kCmdPlay, ">", "Play"},
    {kCmdStop, "-", "Stop"},
    {kCmdPause, "||", "Pause"},
    {kCmdNextFrame, ">>", "Next frame"},
}};

} // namespace

CPlaybackButtons::CPlaybackButtons(CSheetHost& bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < kPlayback.size(); ++i) {
        const PlaybackButton& b = kPlayback[i];
        auto* button = new QToolButton(this);
        // The object name is built from the command id, so buttons can be found by name.
        button->setObjectName(QStringLiteral("playback%1").arg(b.id));
        button->setText(QLatin1String(b.text));
        button->setToolTip(QLatin1String(b.tip));
        const QIcon icon = bar_.CommandIcon(b.id);
        if (!icon.isNull()) {
            button->setIcon(icon);
            button->setIconSize(QSize(16, 15));
        }
        // The id is captured by value, so each button sends its own command.
        connect(button, &QToolButton::clicked, this, [this, id = b.id] { bar_.RunChildCommand(id); });
        row->addWidget(button);
        buttons_[i] = button;
    }
    // The stretch keeps the buttons packed to the left.
    row->addStretch(1);
}

QToolButton* CPlaybackButtons::Button(int id) const
{
    for (size_t i = 0; i < kPlayback.size(); ++i)
        if (kPlayback[i].id == id) return buttons_[i];
    // An id that is not in the table gives nullptr.
    return nullptr;
}

void CPlaybackButtons::Refresh()
{
    for (size_t i = 0; i < kPlayback.size(); ++i) buttons_[i]->setEnabled(bar_.ChildCommandEnabled(kPlayback[i].id));
}

} // namespace vex
