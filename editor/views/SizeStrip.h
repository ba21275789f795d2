#pragma once
// The size strip beside the canvas: every frame of the image at 1:1 on a
// light, a dark and a checkerboard background, so each size can be judged
// as it will show. It follows every change of the document; clicking a
// frame shows that frame in the editor.

#include <memory>
#include <vector>

#include <QImage>
#include <QMetaObject>
#include <QRect>
#include <QWidget>

namespace vex {

class ImageDocument;

class CSizeStrip : public QWidget {
    Q_OBJECT
public:
    enum Background { Light, Dark, Checkerboard, kBackgroundCount };

    explicit CSizeStrip(QWidget* parent = nullptr);
    ~CSizeStrip() override;

    // Shows the document's frames and follows its changes.
    void SetDocument(std::shared_ptr<ImageDocument> document);
    // The frame the editor shows, outlined.
    void SetCurrentFrame(int frame);
    int CurrentFrame() const { return current_; }

    int FrameCount() const { return int(frames_.size()); }
    // Frame `frame` as shown on `background` (the frame's own size); none
    // for a frame larger than the strip shows at 1:1 (a picture, not an icon).
    QImage Cell(int frame, Background background) const;
    // Where frame `frame`'s row lies in the strip.
    QRect RowRect(int frame) const;
    QSize sizeHint() const override;

signals:
    void FrameChosen(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Reads frame `frame` again (-1: every frame) and lays the rows out.
    void Rebuild(int frame);
    void Layout();

    std::shared_ptr<ImageDocument> document_;
    QMetaObject::Connection changed_;
    // Each frame as straight ARGB, read once per change.
    std::vector<QImage> frames_;
    // The size of each frame (those too large to show have no picture).
    std::vector<QSize> sizes_;
    std::vector<QRect> rows_;
    QSize extent_;
    int current_ = 0;
};

} // namespace vex
