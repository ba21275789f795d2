#pragma once
// File > Print and File > Print Preview over the editor's frames: the commands
// that ask for a printer and print, or open the preview.

#include <vector>

#include "image/Raster.h"

class QWidget;

namespace vex {

class CIconView;

// Every frame of the editor's image, as it is saved (templates flattened).
std::vector<Raster> FramesForPrinting(const CIconView& editor);

// File > Print: the print dialog on the application's printer, then the pages
// it asked for. Problems are told through the editor's prompt.
void RunPrintCommand(CIconView& editor, QWidget* parent);

// File > Print Preview: the multi-page preview over the editor's frames.
void RunPrintPreviewCommand(CIconView& editor, QWidget* parent);

} // namespace vex
