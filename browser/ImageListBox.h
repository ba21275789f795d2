#pragma once
// The list box of the frame strip: one row a frame, a 96 x 96 thumbnail
// beside its caption, captions never wrapped.

#include <QListWidget>

namespace vex {

// The side of a frame's thumbnail.
inline constexpr int kThumbnailSide = 96;

class CImageListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CImageListBox(QWidget* parent = nullptr);
};

} // namespace vex
