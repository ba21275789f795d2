#pragma once
// The palette editor page ("Palette") of the tool sheet: the current frame's
// palette as a grid of 16 x 16 cells. Pointing at a cell shows its colour
// and index; a double click edits the colour (or, with "Edit alpha", the
// fourth byte) and applies the palette to the frame at once through the
// editor's edit route; palettes are loaded from and saved to ".pal" files.

#include <array>
#include <functional>
#include <optional>

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include "editor/pages/PaletteGridHost.h"
#include "image/Raster.h"
#include "platform/Prompt.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vex {

class CSheetHost;
class CPaletteGrid;

class CToolBarPalette : public QWidget, public PaletteGridHost {
    Q_OBJECT
public:
    // The colour dialog: the chosen colour, none when it was cancelled.
    using ColourChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
    // The file dialogs: the chosen path, empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, bool save)>;

    CToolBarPalette(CSheetHost& bar, QWidget* parent);

    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }
    void SetColourChooser(ColourChooser chooser) { chooseColour_ = std::move(chooser); }
    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // Takes the current frame's palette (no entries without a current frame).
    void Refresh();

    int Count() const override { return count_; }
    RgbQuad Entry(int index) const override;
    int Selected() const override { return selected_; }
    bool Changed() const { return changed_; }
    bool EditsAlpha() const override { return editAlpha_; }
    // The information text for the cell (or the initial one for -1).
    static QString InfoText(int index, const RgbQuad& entry);

    // A valid cell becomes the selected one and the text shows it.
    void Select(int index) override;
    // The double click: the colour dialog, then the frame.
    void EditEntry(int index) override;
    // "&Load..." and "&Save...".
    void LoadFile();
    void SaveFile();

    CPaletteGrid* Grid() const { return grid_; }
    QLabel* Information() const { return info_; }
    QCheckBox* AlphaBox() const { return alphaBox_; }
    QPushButton* LoadButton() const { return load_; }
    QPushButton* SaveButton() const { return save_; }

private:
    // The page's entries become the current frame's palette.
    void Apply();
    QMessageBox::StandardButton Tell(const QString& text, const QString& caption, QMessageBox::Icon icon);

    CSheetHost& bar_;
    int count_ = 0;
    std::array<RgbQuad, 256> entries_{};
    int selected_ = -1;
    bool changed_ = false;
    bool editAlpha_ = false;
    PromptFunction prompt_;
    ColourChooser chooseColour_;
    FileChooser chooseFile_;
    CPaletteGrid* grid_ = nullptr;
    QLabel* info_ = nullptr;
    QCheckBox* alphaBox_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace vex
