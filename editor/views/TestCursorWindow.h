#pragma once
// "Test Cursor": a small window whose test area turns the pointer into the
// edited cursor at its real size, with its hotspot, animated through its
// frames of that size with their own delays. A crosshair crosses where the
// hotspot lands and the area says the pointer's position, so the hotspot can
// be tried against the target drawn in the middle.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCursor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QTimer>

class QLabel;

namespace vex {

class CCursorTestArea;
class CEditableImage;
class ImageDocument;
class Raster;

struct TestCursorFrame {
    QImage image; // the frame at its own size, ARGB32
    QPoint hotspot;
    int delayMs = 0;
};

// A frame's delay in milliseconds, whatever its format counts in; 0 when the
// format has none.
uint32_t FrameDelayMs(const Raster& frame);

// The frames the window plays for frame `current` of `image`, read from a
// file of `fileType`: that frame alone, or every frame of its size when the
// file is an animation. Cursors keep their hotspot; any other picture points
// with its centre, as an icon taken for a cursor does.
std::vector<TestCursorFrame> TestCursorFrames(const CEditableImage& image, int current, uint32_t fileType);

class CTestCursorWindow : public QDialog {
    Q_OBJECT
public:
    CTestCursorWindow(std::vector<TestCursorFrame> frames, QWidget* parent = nullptr);
    // Follows the document while open: every change of its frames (an edit,
    // undo or redo, a load) takes the frames again, for the frame
    // `currentFrame` gives, and plays them from the first.
    void FollowDocument(const std::shared_ptr<ImageDocument>& document, std::function<int()> currentFrame);

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int CurrentFrame() const { return current_; }
    // The cursor the test area shows now.
    QCursor CurrentCursor() const;
    CCursorTestArea* Area() const { return area_; }
    bool IsAnimating() const { return timer_.isActive(); }
    // Shows the next frame (the timer's step).
    void Step();

private:
    void ShowFrame(int index);
    void SetFrames(std::vector<TestCursorFrame> frames);
    void ReadDocument();

    std::weak_ptr<ImageDocument> document_;
    std::function<int()> currentFrame_;
    std::vector<TestCursorFrame> frames_;
    std::vector<QCursor> cursors_;
    int current_ = 0;
    QTimer timer_;
    CCursorTestArea* area_ = nullptr;
    QLabel* info_ = nullptr;
};

} // namespace vex
