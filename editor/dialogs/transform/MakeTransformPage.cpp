/*
 * Creates the colour transform sheet page for a page index and fills in its shown values before
 * returning it. Any index other than threshold, gamma or colorize yields the RGB colorize page.
 */
#include "editor/dialogs/transform/MakeTransformPage.h"

#include "editor/dialogs/transform/Colorize.h"
#include "editor/dialogs/transform/ColorizeRGB.h"
#include "editor/dialogs/transform/Gamma.h"
#include "editor/dialogs/transform/ThresholdPage.h"
#include "editor/dialogs/transform/TransformPage.h"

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
