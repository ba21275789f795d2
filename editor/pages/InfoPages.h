#pragma once
// The tool sheet's pages that show facts about the image in the active
// editor: Info (path, name, frame, sizes, screen resolution, bit depth with
// Apply, hotspot), Ani (animated cursors) and Gif (frame count and the
// comment with Edit). The Ani and Gif pages carry the playback buttons.

#include <array>
#include <optional>

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace vex {

class CSheetHost;
class CFrameImage;

// Previous, play, stop, pause and next: the active child window's commands,
// enabled by the same rule as its own buttons.
class CPlaybackButtons : public QWidget {
    Q_OBJECT
public:
    CPlaybackButtons(CSheetHost& bar, QWidget* parent);
    QToolButton* Button(int id) const;
    void Refresh();

private:
    CSheetHost& bar_;
    std::array<QToolButton*, 5> buttons_{};
};

// The texts of the size fields for a w x h frame on a screen of rx x ry
// logical dots per inch.
struct SizeTexts {
    QString inchesWidth, inchesHeight, cmWidth, cmHeight, resolution;
};
SizeTexts MakeSizeTexts(int w, int h, int rx, int ry);

// A value field of the pages: read-only, selectable, named for lookups.
QLineEdit* MakeReadOnlyField(QWidget* parent, const char* name);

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

class CToolBarAniPage : public QWidget {
    Q_OBJECT
public:
    CToolBarAniPage(CSheetHost& bar, QWidget* parent);
    void Refresh();

    QLineEdit* TitleText() const { return title_; }
    QLineEdit* CreatorText() const { return creator_; }
    QLineEdit* FrameCountText() const { return frameCount_; }
    QLineEdit* StepCountText() const { return stepCount_; }
    CPlaybackButtons* Playback() const { return playback_; }

private:
    CSheetHost& bar_;
    QLineEdit* title_ = nullptr;
    QLineEdit* creator_ = nullptr;
    QLineEdit* frameCount_ = nullptr;
    QLineEdit* stepCount_ = nullptr;
    CPlaybackButtons* playback_ = nullptr;
};

class CToolBarGifPage : public QWidget {
    Q_OBJECT
public:
    CToolBarGifPage(CSheetHost& bar, QWidget* parent);
    void Refresh();
    // Edit: makes the comment editable, or stores it and makes it read-only.
    void Edit();

    QLineEdit* TitleText() const { return title_; }
    QLineEdit* FrameCountText() const { return frameCount_; }
    QPlainTextEdit* CommentBox() const { return comment_; }
    QPushButton* EditButton() const { return edit_; }
    // Says when a stored comment was cut to fit.
    QLabel* NoteText() const { return note_; }
    CPlaybackButtons* Playback() const { return playback_; }

private:
    CSheetHost& bar_;
    QLineEdit* title_ = nullptr;
    QLineEdit* frameCount_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLabel* note_ = nullptr;
    CPlaybackButtons* playback_ = nullptr;
};

} // namespace vex
