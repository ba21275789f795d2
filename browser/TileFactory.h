#pragma once
// Turns one file into its 32 x 32 tiles: one for a picture, one per icon group
// of a program or library, one for an animated cursor. Runs on worker threads:
// it touches no widget and no shared state.

#include <atomic>
#include <string>
#include <vector>

#include <QImage>

namespace vex {

class Raster;

inline constexpr int kTileSide = 32;

struct TileImage {
    int iconIndex = 0;
    QImage image; // kTileSide x kTileSide points, ARGB32, masked pixels transparent
    // Set on the one tile of a file whose name promises a picture but which
    // cannot be read: why. Its image is the "cannot read" mark.
    std::string unreadable;
};

// The tiles of the regular file at fullPath (named name); empty when it
// gives none (not a picture, a program without icons). A file named as a
// picture that cannot be read gives one "cannot read" tile with the reason,
// so a folder never hides it. cancel, when set, ends the work early.
// scale is the screen's device pixel ratio: the pictures are made at
// kTileSide times it in pixels and carry it, so a tile stays sharp on a
// dense screen instead of being blown up.
std::vector<TileImage> MakeFileTiles(const std::string& fullPath, const std::string& name,
                                     const std::atomic<bool>* cancel = nullptr, double scale = 1.0);

// The picture of a "cannot read" tile: a page crossed out in red, drawn at
// the device pixel ratio scale.
QImage UnreadableMark(double scale = 1.0);

// The side in pixels of a tile picture at the device pixel ratio scale.
int TilePixelSide(double scale);

// A decoded picture as a tile picture: nearest-pixel 32 x 32 with its
// transparent pixels masked. Null image on failure.
QImage TilePictureOf(const Raster& image);

// The picture of an icon made for the side (width and height), ARGB32,
// sampled nearest-pixel; the image's escape flag cancels.
QImage IconImageOf(const Raster& image, int side);

} // namespace vex
