/*
 * Pairs each command that shows a picture with the freedesktop icon name to ask the desktop theme
 * for, and with the base name of the bundled SVG to use where the theme has none, all in one
 * constexpr table. CommandIcons hands out the whole table as a span, for code that sets up every
 * icon at once. FindCommandIcon looks up a single command id. Both return views or pointers into
 * static storage, so nothing needs freeing and the results stay valid for the whole run.
 */
#include "resources/CommandIcons.h"

#include <algorithm>

#include "resources/Commands.h"

namespace vex {
namespace {

// Rows follow the toolbars the pictures appear on, then entries that only menus show. A null
// themeName skips the theme lookup and goes straight to the bundled file. Where both names match,
// the bundled SVG of that name covers themes that lack it. Lookup stops at the first matching id,
// so a second row for the same id would never be found.
constexpr CommandIconInfo kIcons[] = {
    // Basic bar
    {kCmdFileNew, "window-new", "window-new"},
    {kCmdNewImage, "document-new", "document-new"},
    {kCmdSave, "document-save", "document-save"},
    {kCmdDelete, "edit-delete", "edit-delete"},
    {kCmdRefresh, "view-refresh", "view-refresh"},
    {kCmdProperties, "preferences-system", "options"},
    {kCmdViewInfoBar, nullptr, "info-bar"},
    {kCmdHistogram, nullptr, "histogram"},
    {kCmdUndo, "edit-undo", "edit-undo"},
    {kCmdRedo, "edit-redo", "edit-redo"},
    {kCmdZoomIn, "zoom-in", "zoom-in"},
    {kCmdZoomOne, "zoom-original", "zoom-original"},
    {kCmdZoomOut, "zoom-out", "zoom-out"},
    {kCmdPrevFrame, "media-skip-backward", "media-skip-backward"},
    {kCmdPlay, "media-playback-start", "media-playback-start"},
    {kCmdStop, "media-playback-stop", "media-playback-stop"},
    {kCmdPause, "media-playback-pause", "media-playback-pause"},
    {kCmdNextFrame, "media-skip-forward", "media-skip-forward"},
    {kCmdWebsite, "applications-internet", "website"},
    {kCmdAppAbout, "help-about", "help-about"},
    // Rotate bar
    {kCmdRotate180, nullptr, "rotate-180"},
    {kCmdRotateLeft, "object-rotate-left", "object-rotate-left"},
    {kCmdRotateRight, "object-rotate-right", "object-rotate-right"},
    {kCmdRotateAngle, nullptr, "rotate-angle"},
    // Transformation bar
    {kCmdGrayScale, nullptr, "grayscale"},
    {kCmdNegative, nullptr, "negative"},
    {kCmdLighten, nullptr, "lighten"},
    {kCmdDarken, nullptr, "darken"},
    // Drawing tools bar and the Tools menu; the naming standard has no
    // drawing tools, so every tool shows our own picture on any desktop.
    {kCmdGrid, nullptr, "grid"},
    {kCmdToolMove, nullptr, "tool-move"},
    {kCmdToolPencil, nullptr, "tool-pencil"},
    {kCmdToolLine, nullptr, "tool-line"},
    {kCmdToolFill, nullptr, "tool-fill"},
    {kCmdToolText, nullptr, "tool-text"},
    {kCmdToolEllipse, nullptr, "tool-ellipse"},
    {kCmdToolRectangle, nullptr, "tool-rectangle"},
    {kCmdToolRoundRect, nullptr, "tool-roundrect"},
    {kCmdToolSelect, nullptr, "tool-select"},
    {kCmdToolEraser, nullptr, "tool-eraser"},
    {kCmdToolHotspot, nullptr, "tool-hotspot"},
    {kCmdToolTransparent, nullptr, "tool-transparent"},
    {kCmdAcquire, "scanner", "scanner"},
    {kCmdEditPalette, nullptr, "palette"},
    // Templates bar
    {kCmdPictureTemplate, "insert-image", "template-picture"},
    {kCmdTemplateArrow, nullptr, "template-arrow"},
    {kCmdArrowProperties, nullptr, "arrow-properties"},
    // Menu entries every desktop draws
    {kCmdEditCut, "edit-cut", "edit-cut"},
    {kCmdEditCopy, "edit-copy", "edit-copy"},
    {kCmdEditPaste, "edit-paste", "edit-paste"},
    {kCmdFilePrint, "document-print", "document-print"},
    {kCmdFilePrintPreview, "document-print-preview", "document-print-preview"},
    {kCmdMirror, "object-flip-horizontal", "object-flip-horizontal"},
    {kCmdFlip, "object-flip-vertical", "object-flip-vertical"},
};

} // namespace

// The span's size comes from the array itself, so rows can be added without updating any count.
std::span<const CommandIconInfo> CommandIcons() { return kIcons; }

const CommandIconInfo* FindCommandIcon(int id)
{
    // Linear scan in table order. A command with no row, such as kCmdOpen, gives null, so callers
    // have to check before reading the names.
    const auto found =
        std::find_if(std::begin(kIcons), std::end(kIcons), [id](const CommandIconInfo& c) { return c.id == id; });
    return found == std::end(kIcons) ? nullptr : &*found;
}

} // namespace vex
