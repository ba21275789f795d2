#pragma once
// The drawing tools' settings that the tool pages edit: the two current
// colours (colour editor page), pen width, fill mode and eraser size (line
// and fill style page) and the text page's values. One object lives with the
// General Info Bar, so the values outlive every rebuild of the sheet; the
// editors read it at the moment of use.

#include <cstdint>

#include <QObject>

#include "editor/tools/TextSettings.h"

namespace vex {

// Colours as 0xTTBBGGRR, TT the transparency (0: opaque; see ColorRefAlpha).
inline constexpr uint32_t kDefaultForeground = 0x00C88032; // RGB(50, 128, 200)
inline constexpr uint32_t kDefaultBackground = 0x00FFFFFF;

inline constexpr int kMinToolPen = 1, kMaxToolPen = 5;
inline constexpr int kFillModeCount = 3; // 0 none, 1 background colour, 2 foreground colour
inline constexpr int kEraserSizeCount = 4;

class CToolSettings : public QObject {
    Q_OBJECT
public:
    explicit CToolSettings(QObject* parent = nullptr);

    // The persisted values: the colours ("cur.edit.color", "cur.edit.color.bk")
    // and the text options ("text.template", "text.bk", "text.autoarrow"),
    // each keeping its default when it cannot be read.
    void LoadStored();
    void StoreColours() const;
    void StoreTextOptions() const;
    // The colours as stored, with their defaults: what an editor uses while
    // no colour page exists.
    static uint32_t StoredForeground();
    static uint32_t StoredBackground();

    uint32_t Foreground() const { return foreground_; }
    uint32_t Background() const { return background_; }
    void SetForeground(uint32_t colour);
    void SetBackground(uint32_t colour);

    // Values outside their ranges are ignored.
    int PenWidth() const { return penWidth_; }
    int FillMode() const { return fillMode_; }
    int EraserSize() const { return eraserSize_; }
    void SetPenWidth(int width);
    void SetFillMode(int mode);
    void SetEraserSize(int size);
    // Colours with alpha blend over the pixels (source over), else replace them.
    bool BlendOver() const { return blendOver_; }
    void SetBlendOver(bool on);

    const TextToolSettings& Text() const { return text_; }
    void SetText(const TextToolSettings& text);

signals:
    void Changed();

private:
    uint32_t foreground_ = kDefaultForeground;
    uint32_t background_ = kDefaultBackground;
    int penWidth_ = 1;
    int fillMode_ = 0;
    int eraserSize_ = 0;
    bool blendOver_ = true;
    TextToolSettings text_;
};

} // namespace vex
