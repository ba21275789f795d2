#pragma once
// The Info page of the tool sheet: where the image comes from, its size in
// pixels, inches and centimetres, the current frame's bit depth with Apply,
// and the hotspot.

#include <array>
#include <optional>
#include <utility>

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vex {

class CSheetHost;
class CFrameImage;

// The texts of the size fields for a w x h frame on a screen of rx x ry
// logical dots per inch.
struct SizeTexts {
    QString inchesWidth, inchesHeight, cmWidth, cmHeight, resolution;
};
SizeTexts MakeSizeTexts(int w, int h, int rx, int ry);

class CToolBarInfoPage : public QWidget {
    Q_OBJECT
public:
    CToolBarInfoPage(CSheetHost& bar, QWidget* parent);

    // The file and frame the page describes; none keeps the texts it shows.
    void SetSource(const std::optional<QString>& path, int frameIndex);
    void Refresh();
    // 1, 4, 8, 24, or -1 while the radios are disabled.
    int SelectedDepth() const { return selectedDepth_; }
    // Screen resolution used for the sizes; by default the screen's own.
    void SetResolutionOverride(std::optional<std::pair<int, int>> dpi) { dpiOverride_ = dpi; }

    QLineEdit* PathText() const { return path_; }
    QLineEdit* NameText() const { return name_; }
    QLineEdit* IndexText() const { return index_; }
    QLineEdit* WidthText() const { return width_; }
    QLineEdit* HeightText() const { return height_; }
    QLineEdit* InchesWidthText() const { return inchesWidth_; }
    QLineEdit* InchesHeightText() const { return inchesHeight_; }
    QLineEdit* CmWidthText() const { return cmWidth_; }
    QLineEdit* CmHeightText() const { return cmHeight_; }
    QLabel* ResolutionText() const { return resolution_; }
    QLabel* DepthText() const { return depth_; }
    QRadioButton* DepthRadio(int bits) const;
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* HotspotButton() const { return setHotspot_; }
    QLabel* HotspotText() const { return hotspot_; }

private:
    void FillFileTexts(const CFrameImage* first, const QString& name);
    void RefreshDepth(const CFrameImage* current);
    void RefreshHotspot(const CFrameImage* current);
    void ChooseDepth(int bits);
    void Apply();
    void SetHotspot();
    std::pair<int, int> Resolution() const;

    CSheetHost& bar_;
    std::optional<QString> source_;
    int frameIndex_ = 0;
    int selectedDepth_ = -1;
    int currentDepth_ = -1;
    std::optional<std::pair<int, int>> dpiOverride_;
    QLineEdit* path_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* index_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QLineEdit* inchesWidth_ = nullptr;
    QLineEdit* inchesHeight_ = nullptr;
    QLineEdit* cmWidth_ = nullptr;
    QLineEdit* cmHeight_ = nullptr;
    QLabel* resolution_ = nullptr;
    QLabel* depth_ = nullptr;
    std::array<QRadioButton*, 5> radios_{};
    QPushButton* apply_ = nullptr;
    QPushButton* setHotspot_ = nullptr;
    QLabel* hotspot_ = nullptr;
};

} // namespace vex
