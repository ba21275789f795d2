/*
 * Holds constexpr tables for every command's menu text, prompt, extra key sequences and check
 * flag, plus the layout of the main menus, the five toolbars, the accelerator-only ids and the
 * histogram bar's buttons. Menus and toolbars store only command ids, with 0 as a separator, so a
 * builder gets each entry's text, prompt and check state by looking its id up with FindCommand.
 * The one exception is a MenuItem's text override. Each accessor returns a span over static
 * storage, so the spans and pointers it hands out stay valid for the whole run, and no call order
 * or shared state is involved.
 */
#include "resources/Commands.h"

#include <algorithm>
#include <array>

namespace vex {
namespace {

// Named values for the last field of each kCommands row, so a row reads as checkable or plain
// instead of a bare true or false. In the rows, "&" marks the mnemonic letter and "\t" starts the
// shown accelerator, as in "&Save\tCtrl+S". A prompt such as "Save the current image\nSave" splits
// at the newline into status-line text and tool-tip. The fourth field holds further key sequences;
// Zoom In's "Ctrl+=; +" lists two, separated by "; ".
constexpr bool kCheck = true;
// The kCheck rows are the view toggles (the five toolbars, status bar, info bar, histogram, grid
// and keep zoom), the template arrow and all twelve Tool commands. Every other row is plain.
constexpr bool kPlain = false;

// Texts and prompts of the resources; where the resources gave none, our own.
constexpr CommandInfo kCommands[] = {
    // File
    {kCmdFileNew, "New &Window", "Open a new explorer window\nNew Window", "", kPlain},
    {kCmdOpen, "&Open...\tCtrl+O", "Open an image file\nOpen", "", kPlain},
    {kCmdNewImage, "&New Image...\tCtrl+N", "Create a new image\nNew Image", "", kPlain},
    {kCmdSave, "&Save\tCtrl+S", "Save the current image\nSave", "", kPlain},
    {kCmdSaveAs, "Save &As...", "Save the current image under a new name or type\nSave As", "", kPlain},
    {kCmdDelete, "&Delete", "Delete the selected files\nDelete", "", kPlain},
    {kCmdRefresh, "Re&fresh\tF5", "Read the current folder again\nRefresh", "", kPlain},
    {kCmdFilePrint, "&Print...\tCtrl+P", "Print the current image\nPrint", "", kPlain},
    {kCmdFilePrintPreview, "Print Pre&view", "Show the pages as they will be printed\nPrint Preview", "", kPlain},
    {kCmdSelectSource, "Select Sour&ce...", "Choose the scanner to acquire from\nSelect Source", "", kPlain},
    {kCmdAcquire, "Ac&quire", "Acquire an image from the scanner\nAcquire", "", kPlain},
    {kCmdConvertCursorTheme, "Convert Cursor &Theme\u2026",
     "Convert a cursor theme between Windows, X11 and hyprcursor\nConvert Cursor Theme", "", kPlain},
    {kCmdProperties, "P&roperties", "Change the program's options\nOptions", "", kPlain},
    {kCmdAppExit, "E&xit", "Quit the program\nExit", "", kPlain},
    // Edit
    {kCmdUndo, "&Undo\tCtrl+Z", "Undo the last change\nUndo", "", kPlain},
    {kCmdRedo, "&Redo\tCtrl+Y", "Redo the change undone last\nRedo", "Ctrl+Shift+Z", kPlain},
    {kCmdEditCut, "Cu&t\tCtrl+X", "Cut the image to the selection\nCut", "", kPlain},
    {kCmdEditCopy, "&Copy\tCtrl+C", "Copy the image to the clipboard\nCopy", "Ctrl+Ins", kPlain},
    {kCmdEditPaste, "&Paste\tCtrl+V", "Paste from the clipboard\nPaste", "Shift+Ins", kPlain},
    {kCmdSelectAll, "Select &All\tCtrl+A", "Select the whole image\nSelect All", "", kPlain},
    {kCmdClearSelection, "Clear &Selection\tDel", "Clear the selection\nClear Selection", "", kPlain},
    {kCmdCrop, "Cr&op\tShift+R", "Crop the image to the selection\nCrop", "", kPlain},
    {kCmdPictureTemplate, "P&icture Template", "Add a picture template\nPicture Template", "", kPlain},
    {kCmdTemplateArrow, "Template Arro&w",
     "Show or hide the arrow of the selected template\nShow/Hide the arrow", "", kCheck},
    {kCmdArrowProperties, "Arrow Prop&erties", "Set the basic properties of the arrow\nArrow properties", "",
     kPlain},
    // View
    {kCmdZoomIn, "Zoom &In\tCtrl++", "Enlarge the view\nZoom In", "Ctrl+=; +", kPlain},
    {kCmdZoomOut, "Zoom &Out\tCtrl+-", "Reduce the view\nZoom Out", "-", kPlain},
    {kCmdZoomFit, "&Fit\tCtrl+0", "Fit the image to the window\nFit", "", kPlain},
    {kCmdZoomOne, "&Actual Size\tCtrl+1", "Show the image at its own size\nZoom 1:1", "", kPlain},
    {kCmdKeepZoom, "&Keep Zoom", "Open every image at the zoom shown instead of fitting it to the window\nKeep Zoom",
     "", kCheck},
    {kCmdGrid, "Show the &Grid", "Show the Grid\nShow the Grid", "", kCheck},
    {kCmdTestCursor, "Test &Cursor", "Try the edited cursor as the pointer, with its hotspot\nTest Cursor", "",
     kPlain},
    {kCmdViewToolbar, "&Basic Toolbar", "Show or hide the basic toolbar\nBasic Toolbar", "", kCheck},
    {kCmdViewRotateBar, "&Rotate Toolbar", "Show or hide the rotate toolbar\nRotate Toolbar", "", kCheck},
    {kCmdViewTransformBar, "&Transformation Toolbar",
     "Show or hide the transformation toolbar\nTransformation Toolbar", "", kCheck},
    {kCmdViewDrawingBar, "&Drawing tools Toolbar", "Show or hide the drawing tools toolbar\nDrawing tools Toolbar",
     "", kCheck},
    {kCmdViewTemplatesBar, "Te&mplates Toolbar", "Show or hide the templates toolbar\nTemplates Toolbar", "",
     kCheck},
    {kCmdViewStatusBar, "&Status Bar", "Show or hide the status bar\nStatus Bar", "", kCheck},
    {kCmdViewInfoBar, "&View Info Bar", "Show or hide the General Info Bar\nGeneral Info Bar", "", kCheck},
    {kCmdHistogram, "&Histogram", "Show or hide the histogram\nHistogram", "", kCheck},
    {kCmdEditPalette, "Edit the &Palette...", "Edit the palette of the image\nEdit Palette", "", kPlain},
    // Image
    {kCmdRotate180, "Flip Image &180 degrees", "Turn the image half way round\nRotate 180 degrees", "", kPlain},
    {kCmdRotateLeft, "Rotate 90 Degrees &Left", "Rotate the current image 90 degrees left\nRotate 90 degrees Left",
     "", kPlain},
    {kCmdRotateRight, "Rotate 90 Degrees Ri&ght", "Rotate the current image 90 degrees right\nRotate 90 degrees Right",
     "", kPlain},
    {kCmdRotateAngle, "Select the angle of &rotation...", "Rotate by an angle of your choice\nRotate by angle", "",
     kPlain},
    {kCmdAddRotateFrame, "&Add and rotate frame", "Build an animation of rotated copies\nAdd and rotate frame", "",
     kPlain},
    {kCmdMirror, "&Mirror", "Mirror the image left to right\nMirror", "", kPlain},
    {kCmdFlip, "&Flip", "Flip the image top to bottom\nFlip", "", kPlain},
    {kCmdShear, "S&hear...", "Shear the image\nShear", "", kPlain},
    {kCmdResize, "Re&size...", "Change the size of the image\nResize", "", kPlain},
    {kCmdAddBorder, "Add &Border...", "Add a border around the image\nAdd Border", "", kPlain},
    {kCmdResizeCanvas, "Resize &Canvas...", "Change the canvas around the image\nResize Canvas", "", kPlain},
    {kCmdImageProperties, "Image &Properties...", "Frame rate, position and depth of the frame\nImage Properties", "",
     kPlain},
    // Colours
    {kCmdGrayScale, "&Gray Scale", "Turn the image into shades of grey\nGray Scale", "", kPlain},
    {kCmdNegative, "&Negative", "Invert the colours\nNegative", "", kPlain},
    {kCmdLighten, "&Lighten", "Make the image lighter\nLighten", "", kPlain},
    {kCmdDarken, "&Darken", "Make the image darker\nDarken", "", kPlain},
    {kCmdMoreContrast, "&More Contrast", "Raise the contrast\nMore Contrast", "", kPlain},
    {kCmdLessContrast, "L&ess Contrast", "Lower the contrast\nLess Contrast", "", kPlain},
    {kCmdLightContrast, "Set the Light/&Contrast...", "Set the light and contrast\nLight and contrast", "", kPlain},
    {kCmdPseudoColors, "Pse&udo Colors", "Colour the image by brightness\nPseudo Colors", "", kPlain},
    {kCmdHueSaturation, "&Hue and Saturation...", "Change hue and saturation\nHue and Saturation", "", kPlain},
    {kCmdRgb, "&RGB...", "Change the red, green and blue levels\nRGB", "", kPlain},
    {kCmdThreshold, "&Threshold", "Reduce the image to black and white\nThreshold", "", kPlain},
    {kCmdGamma, "G&amma...", "Change the gamma\nGamma", "", kPlain},
    // Filters
    {kCmdBlur, "&Blur", "Blur the image\nBlur", "", kPlain},
    {kCmdEmboss, "&Emboss", "Emboss the image\nEmboss", "", kPlain},
    {kCmdSoften, "&Soften", "Soften the image\nSoften", "", kPlain},
    {kCmdSharpen, "S&harpen", "Sharpen the image\nSharpen", "", kPlain},
    {kCmdEdge, "&Pencil Draw (Edge)", "Draw the edges of the image\nEdge", "", kPlain},
    {kCmdGaussian2, "Gaussian &2x2", "Gaussian blur over 2 x 2 pixels\nGaussian 2x2", "", kPlain},
    {kCmdGaussian3, "Gaussian &3x3", "Gaussian blur over 3 x 3 pixels\nGaussian 3x3", "", kPlain},
    {kCmdGaussian5, "Gaussian &5x5", "Gaussian blur over 5 x 5 pixels\nGaussian 5x5", "", kPlain},
    {kCmdGaussian7, "Gaussian &7x7", "Gaussian blur over 7 x 7 pixels\nGaussian 7x7", "", kPlain},
    {kCmdNoise, "Add &Noise", "Add random noise\nAdd Noise", "", kPlain},
    {kCmdMedian, "&Median", "Median filter\nMedian", "", kPlain},
    {kCmdErode, "E&rode", "Erode the image\nErode", "", kPlain},
    {kCmdDilate, "&Dilate", "Dilate the image\nDilate", "", kPlain},
    {kCmdContour, "&Contour", "Trace the contours\nContour", "", kPlain},
    {kCmdJitter, "&Jitter", "Scatter the pixels\nJitter", "", kPlain},
    // Frames
    {kCmdPlay, "&Play", "Play the animation\nPlay", "", kPlain},
    {kCmdPause, "P&ause", "Pause the animation\nPause", "", kPlain},
    {kCmdStop, "&Stop", "Stop the animation\nStop", "", kPlain},
    {kCmdNextFrame, "&Next Frame", "Show the next frame\nNext Frame", "", kPlain},
    {kCmdPrevFrame, "P&revious Frame", "Show the previous frame\nPrevious Frame", "", kPlain},
    {kCmdFrameRate, "Set &Frame Rate...", "Set the delay of the frames\nFrame Rate", "", kPlain},
    {kCmdSaveAsNewFrame, "Save As Ne&w Frame", "Add the edited frame as a new frame\nSave As New Frame", "", kPlain},
    {kCmdRemoveFrame, "Remo&ve Frame\tCtrl+R", "Remove the current frame\nRemove Frame", "", kPlain},
    // Tools
    {kCmdToolMove, "&Move\tV", "Move the picture around\nMove picture", "", kCheck},
    {kCmdToolPencil, "&Pencil\tB", "Draw with the pencil on the current image\nPencil", "", kCheck},
    {kCmdToolLine, "&Line\tL", "Draw a straight line\nLine", "", kCheck},
    {kCmdToolFill, "&Fill\tG", "Fill an area with the current colour\nFill area with colour", "",
     kCheck},
    {kCmdToolText, "&Text\tT", "Insert text\nText", "", kCheck},
    {kCmdToolEllipse, "&Circle\tO", "Draw a circle or an ellipse\nCircle", "", kCheck},
    {kCmdToolRectangle, "&Rectangle\tR", "Draw a rectangle\nRectangle", "", kCheck},
    {kCmdToolRoundRect, "R&ounded Rectangle\tU", "Draw a rounded rectangle\nRounded rectangle", "", kCheck},
    {kCmdToolSelect, "&Selection\tM", "Select a rectangle\nRectangle Selection", "", kCheck},
    {kCmdToolEraser, "&Eraser\tE",
     "Erase with the pointer; choose the size of the eraser on the toolbar\nEraser", "",
     kCheck},
    {kCmdToolHotspot, "&Hotspot\tH", "Set the hotspot of the cursor\nSet the Hotspot", "", kCheck},
    {kCmdToolTransparent, "Tr&ansparent Color\tK",
     "Click the colour of the image that is to be transparent\nSet Transparent Color", "", kCheck},
    // Window
    {kCmdWindowNew, "&New Window", "Open another explorer window\nNew Window", "", kPlain},
    {kCmdWindowCascade, "&Cascade", "Lay the windows over each other, each a step lower\nCascade", "", kPlain},
    {kCmdWindowTileHorz, "&Tile", "Lay the windows side by side so that all show\nTile", "", kPlain},
    {kCmdWindowArrange, "&Arrange Icons", "Line up the minimised windows along the bottom\nArrange Icons", "",
     kPlain},
    // Help
    {kCmdTipOfTheDay, "Ti&p of the Day...", "Show a tip\nTip of the Day", "", kPlain},
    {kCmdHelpFinder, "&Help Topics\tF1", "List the help topics\nHelp Topics", "", kPlain},
    {kCmdHelp, "&Help", "Help on the current task\nHelp", "", kPlain},
    {kCmdContextHelp, "&What's This?\tShift+F1", "Help on a clicked item\nHelp", "", kPlain},
    {kCmdDefaultHelp, "&Default Help", "Open the help\nHelp", "", kPlain},
    {kCmdWebsite, "Vexmira &Website", "Visit the Vexmira website\nWebsite", "", kPlain},
    {kCmdHome, "Vexmira Home Pa&ge", "Visit the Vexmira home page\nHome Page", "", kPlain},
    {kCmdTech, "&Technical Support", "Visit the technical support pages\nTechnical Support", "", kPlain},
    {kCmdCommunity, "Online &Community", "Visit the online community\nCommunity", "", kPlain},
    {kCmdCheckUpdates, "Check for &Updates Online", "Look for a newer version\nCheck For Updates", "", kPlain},
    {kCmdAppAbout, "&About Vexmira...", "Show the program's version\nAbout", "", kPlain},
    {kCmdAddSizes, "Add Si&zes\u2026", "Add frames of other sizes made from the existing ones\nAdd Sizes", "", kPlain},
};

// Each {0} becomes a separator. Save As appears twice: the second item issues the same kCmdSaveAs
// id but shows "&Export..." from its override, so both entries reach one handler and differ only
// in text.
constexpr MenuItem kFileMenu[] = {
    {kCmdFileNew}, {kCmdOpen}, {kCmdNewImage}, {0}, {kCmdSave}, {kCmdSaveAs}, {kCmdSaveAs, "&Export..."},
    {kCmdDelete}, {kCmdRefresh}, {0}, {kCmdFilePrint}, {kCmdFilePrintPreview}, {0}, {kCmdConvertCursorTheme}, {0},
    {kCmdSelectSource},
    {kCmdAcquire}, {0}, {kCmdProperties}, {0}, {kCmdAppExit},
};
// The last three items belong to picture templates and are also the whole Templates toolbar
// (kTemplateButtons).
constexpr MenuItem kEditMenu[] = {
    {kCmdUndo}, {kCmdRedo}, {0}, {kCmdEditCut}, {kCmdEditCopy}, {kCmdEditPaste}, {0}, {kCmdSelectAll},
    {kCmdClearSelection}, {kCmdCrop}, {0}, {kCmdPictureTemplate}, {kCmdTemplateArrow}, {kCmdArrowProperties},
};
// After zoom and display toggles come the show/hide entries of the five toolbars, which are
// exactly the toggleId values in kToolBars, and of the status bar. The info bar, histogram and
// palette editing close the menu.
constexpr MenuItem kViewMenu[] = {
    {kCmdZoomIn}, {kCmdZoomOut}, {kCmdZoomFit}, {kCmdZoomOne}, {kCmdKeepZoom}, {kCmdGrid}, {kCmdTestCursor}, {0}, {kCmdViewToolbar}, {kCmdViewRotateBar},
    {kCmdViewTransformBar}, {kCmdViewDrawingBar}, {kCmdViewTemplatesBar}, {kCmdViewStatusBar}, {0},
    {kCmdViewInfoBar}, {kCmdHistogram}, {kCmdEditPalette},
};
// Three groups: rotations (including building a rotated animation), then mirror, flip and shear,
// then size changes, with image properties set apart at the end.
constexpr MenuItem kImageMenu[] = {
    {kCmdRotate180}, {kCmdRotateLeft}, {kCmdRotateRight}, {kCmdRotateAngle}, {kCmdAddRotateFrame}, {0},
    {kCmdMirror}, {kCmdFlip}, {kCmdShear}, {0}, {kCmdResize}, {kCmdAddBorder}, {kCmdResizeCanvas}, {0},
    {kCmdImageProperties},
};
// Pseudo Colors sits here in the first group, though its kCommands row comes later. Menu order is
// set only by these arrays, never by the command table.
constexpr MenuItem kColourMenu[] = {
    {kCmdGrayScale}, {kCmdNegative}, {kCmdPseudoColors}, {0}, {kCmdLighten}, {kCmdDarken}, {kCmdMoreContrast},
    {kCmdLessContrast}, {kCmdLightContrast}, {0}, {kCmdHueSaturation}, {kCmdRgb}, {kCmdThreshold}, {kCmdGamma},
};
// Kernel filters come first, then the four Gaussian sizes, then noise and the morphological
// filters. Add Noise has id 1, far from the other filter ids, which does not matter here because
// every lookup compares ids for equality rather than by range.
constexpr MenuItem kFilterMenu[] = {
    {kCmdBlur}, {kCmdEmboss}, {kCmdSoften}, {kCmdSharpen}, {kCmdEdge}, {0}, {kCmdGaussian2}, {kCmdGaussian3},
    {kCmdGaussian5}, {kCmdGaussian7}, {0}, {kCmdNoise}, {kCmdMedian}, {kCmdErode}, {kCmdDilate}, {kCmdContour},
    {kCmdJitter},
};
// Add Sizes is listed among the frame commands, while its kCommands row is the last in the table.
constexpr MenuItem kFrameMenu[] = {
    {kCmdPlay}, {kCmdPause}, {kCmdStop}, {kCmdNextFrame}, {kCmdPrevFrame}, {0}, {kCmdFrameRate},
    {kCmdSaveAsNewFrame}, {kCmdAddSizes}, {kCmdRemoveFrame},
};
// No separators; every item is a checkable Tool command. Transparent Color is in this menu but not
// in kDrawingButtons, whose run of tools ends with Hotspot.
constexpr MenuItem kToolMenu[] = {
    {kCmdToolMove}, {kCmdToolPencil}, {kCmdToolLine}, {kCmdToolFill}, {kCmdToolText}, {kCmdToolEllipse},
    {kCmdToolRectangle}, {kCmdToolRoundRect}, {kCmdToolSelect}, {kCmdToolEraser}, {kCmdToolHotspot},
    {kCmdToolTransparent},
};
// The open windows are listed below these, as the menu opens.
constexpr MenuItem kWindowMenu[] = {{kCmdWindowNew}, {kCmdWindowCascade}, {kCmdWindowTileHorz}, {kCmdWindowArrange}};
// The tip of the day leads the Help menu.
constexpr MenuItem kHelpMenu[] = {
    {kCmdTipOfTheDay}, {kCmdHelpFinder}, {0}, {kCmdWebsite}, {kCmdHome}, {kCmdTech}, {kCmdCommunity},
    {kCmdCheckUpdates}, {0}, {kCmdAppAbout},
};

// Menu bar order, left to right. Each items span takes its size from the array it is built from,
// so no terminator entry is needed. The "&Colors" title shows kColourMenu.
constexpr MenuInfo kMenus[] = {
    {"&File", kFileMenu}, {"&Edit", kEditMenu}, {"&View", kViewMenu}, {"&Image", kImageMenu},
    {"&Colors", kColourMenu}, {"Fi&lters", kFilterMenu}, {"F&rames", kFrameMenu}, {"&Tools", kToolMenu},
    {"&Window", kWindowMenu}, {"&Help", kHelpMenu},
};

// Basic toolbar: 20 buttons in four groups split by three 0 separators. The groups are file
// actions, then options, panels, undo/redo and zoom, then frame playback, then the website and
// About buttons.
constexpr int kBasicButtons[] = {kCmdFileNew, kCmdNewImage, kCmdSave, kCmdDelete, kCmdRefresh, 0, kCmdProperties,
                                 kCmdViewInfoBar, kCmdHistogram, kCmdUndo, kCmdRedo, kCmdZoomIn, kCmdZoomOne,
                                 kCmdZoomOut, 0, kCmdPrevFrame, kCmdPlay, kCmdStop, kCmdPause, kCmdNextFrame, 0,
                                 kCmdWebsite, kCmdAppAbout};
// Only Undo and Redo get a drop-down arrow on the Basic bar; both are also listed in
// kBasicButtons.
constexpr int kBasicDropDowns[] = {kCmdUndo, kCmdRedo};
// The Rotate and Transformation bars have no separators, and their kToolBars rows pass {} as an
// empty dropDowns span.
constexpr int kRotateButtons[] = {kCmdRotate180, kCmdRotateLeft, kCmdRotateRight, kCmdRotateAngle};
constexpr int kTransformButtons[] = {kCmdGrayScale, kCmdNegative, kCmdLighten, kCmdDarken};
// The grid toggle and eleven tools, one separator, then scanner acquire and palette editing.
constexpr int kDrawingButtons[] = {kCmdGrid, kCmdToolMove, kCmdToolPencil, kCmdToolLine, kCmdToolFill,
                                   kCmdToolText, kCmdToolEllipse, kCmdToolRectangle, kCmdToolRoundRect,
                                   kCmdToolSelect, kCmdToolEraser, kCmdToolHotspot, 0, kCmdAcquire,
                                   kCmdEditPalette};
// Passed as both buttons and dropDowns of the Templates bar, so each of its three buttons gets a
// drop-down arrow.
constexpr int kTemplateButtons[] = {kCmdPictureTemplate, kCmdTemplateArrow, kCmdArrowProperties};

// Fields: bar id, a resource number, title, the View command that shows or hides the bar, buttons,
// drop-down buttons, and whether the bar starts a new docking row. Only Drawing tools sets newRow.
// In this order, Basic, Rotate and Transformation share the first row, and Drawing tools and
// Templates share the second.
constexpr ToolBarInfo kToolBars[] = {
    {kBarBasic, 128, "Basic", kCmdViewToolbar, kBasicButtons, kBasicDropDowns, false},
    {kBarRotate, 142, "Rotate", kCmdViewRotateBar, kRotateButtons, {}, false},
    {kBarTransform, 144, "Transformation", kCmdViewTransformBar, kTransformButtons, {}, false},
    {kBarDrawing, 147, "Drawing tools", kCmdViewDrawingBar, kDrawingButtons, {}, true},
    {kBarTemplates, 151, "Templates", kCmdViewTemplatesBar, kTemplateButtons, kTemplateButtons, false},
};

// These three have kCommands rows for their texts but appear in no menu array here.
constexpr int kAcceleratorOnly[] = {kCmdHelp, kCmdContextHelp, kCmdDefaultHelp};

// The histogram bar ids (1103 to 1108, skipping 1105) have no kCommands rows, so FindCommand
// returns null for each of them.
constexpr int kHistogramButtons[] = {kCmdHistogramStretch, kCmdHistogramRoot, kCmdHistogramLog,
                                     kCmdHistogramEqualize, kCmdHistogramNormalize};

} // namespace

// Rows are grouped by menu, but their order is not the menu order; builders that need menu order
// walk MainMenus instead.
std::span<const CommandInfo> CommandTable() { return kCommands; }

// A linear find_if over the whole table, where the first row with a matching id wins. An id with
// no row, such as 0 (a separator), a histogram button or kCmdFileSaveDoc, gives null, which
// callers must check.
const CommandInfo* FindCommand(int id)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [id](const CommandInfo& c) { return c.id == id; });
    // &*found turns the iterator into a pointer into static storage, valid for the program's life.
    return found == std::end(kCommands) ? nullptr : &*found;
}

// These accessors only wrap the arrays, so every call returns the same static data.
std::span<const MenuInfo> MainMenus() { return kMenus; }
std::span<const ToolBarInfo> ToolBars() { return kToolBars; }
std::span<const int> AcceleratorOnlyCommands() { return kAcceleratorOnly; }
std::span<const int> HistogramBarButtons() { return kHistogramButtons; }

} // namespace vex
