/*
 * Creates the transform page for a page index, with any unlisted index giving CColorizeRGB, and
 * makes the page show its values before returning it.
 */
#include "editor/dialogs/MakeTransformPage.h"

#include "editor/dialogs/Colorize.h"
#include "editor/dialogs/ColorizeRGB.h"
#include "editor/dialogs/Gamma.h"
#include "editor/dialogs/ThresholdPage.h"
#include "editor/dialogs/TransformPage.h"

namespace vex {

CTransformPage* MakeTransformPage(int index, QWidget* parent)
{
    CTransformPage* page = nullptr;
    switch (index) {
    case kThresholdPage: page = new CThresholdPage(parent); break;
    case kGammaPage: page = new CGamma(parent); break;
    case kColorizePage: page = new CColorize(parent); break;
    default: page = new CColorizeRGB(parent); break;
    }
    page->ShowValues();
    return page;
}

} // namespace vex
