#pragma once
// What the palette grid asks of the page that holds it: the entries it
// shows, which one is selected, and the clicks made on its cells. The grid
// sees only this, never the page.

#include "image/Raster.h"

namespace vex {

class PaletteGridHost {
public:
    virtual ~PaletteGridHost() = default;

    virtual int Count() const = 0;
    virtual RgbQuad Entry(int index) const = 0;
    virtual int Selected() const = 0;
    // Whether the cells show each entry's fourth byte as a grey.
    virtual bool EditsAlpha() const = 0;
    // A valid cell becomes the selected one and the text shows it.
    virtual void Select(int index) = 0;
    // The double click: the colour dialog, then the frame.
    virtual void EditEntry(int index) = 0;
};

} // namespace vex
