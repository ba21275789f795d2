#pragma once
// What the colour map asks of the page that holds it: which colour is
// edited, that colour's hue, saturation and brightness, and the picks made
// on the map and its brightness bar. The map sees only this, never the page.

#include <QPoint>

#include "processing/HsbColour.h"

namespace vex {

class ColourMapHost {
public:
    enum Edited : int { kForeground = 0, kBackground = 1 };

    virtual ~ColourMapHost() = default;

    virtual int EditedColour() const = 0;
    virtual void SetEditedColour(int which) = 0;
    virtual Hsb ColourHsb(int which) const = 0;
    // The map pixel at `mapPoint` (map coordinates, rows from the top) gives
    // the edited colour its hue and saturation and keeps its brightness.
    // False on the map's transparent colour or outside the map.
    virtual bool PickFromMap(QPoint mapPoint) = 0;
    // The bar's pointer y sets the brightness: 255 / barHeight × y, limited
    // to 0..255. A bar under one pixel high is ignored.
    virtual void SetBrightnessFromBar(int y, int barHeight) = 0;
};

} // namespace vex
