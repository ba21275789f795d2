#pragma once
// Pictures of the commands (from the desktop's icon theme, else our own SVG
// set), the program icon and the hyperlink bullet.

#include <QIcon>

namespace vex {

// The picture of command `id`; a null icon for a command without one.
QIcon CommandIcon(int id);
// The program icon: the installed one, else an arrow cursor drawn on a tile.
QIcon ProgramIcon();
// The bullet drawn before hyperlink labels (16 x 15 pixels).
QPixmap BulletPicture();

} // namespace vex
