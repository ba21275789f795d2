#pragma once
// "Convert Cursor Theme…": the folder of a theme, the folder to write in, the
// form to write (X11, Windows or hyprcursor), the sizes and a name. The
// conversion runs under a progress window with Cancel; a message then says
// what was written, what the source lacked and what could not be read, and
// offers to show the written theme in the browser.

#include <cstdint>
#include <functional>
#include <span>

#include <QDialog>
#include <QString>

#include "platform/Prompt.h"
#include "shell/ThemeProgressWindow.h"
#include "theme/ThemeConvert.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vex {

// The sizes the dialog offers, ascending; the default ones start ticked.
std::span<const uint32_t> OfferedThemeSizes();

// What the user is told after a run: what was written, missing and warned.
QString ThemeReportText(const ThemeReport& report);

// The folder to show after a run: an X theme's cursors, one per role.
QString ThemeFolderToShow(const ThemeReport& report, ThemeTarget target);

class CConvertThemeDialog : public QDialog {
    Q_OBJECT
public:
    explicit CConvertThemeDialog(QWidget* parent = nullptr);

    QLineEdit* SourceEdit() const { return source_; }
    QLineEdit* OutputEdit() const { return output_; }
    QComboBox* TargetBox() const { return target_; }
    QLineEdit* NameEdit() const { return name_; }
    // The check box of an offered size; null for any other size.
    QCheckBox* SizeBox(uint32_t size) const;
    void SetTarget(ThemeTarget target);

    // The options the fields give; false with the reason, for the user, when
    // they give none.
    bool ReadOptions(ThemeOptions& options, QString& error) const;

    // Messages and questions go through `prompt` (tests answer them).
    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }
    // Called with the folder to show when the user asks to see the result.
    void SetOpenFolder(std::function<void(const QString&)> open) { openFolder_ = std::move(open); }
    // Runs the progress window; tests replace how (by default it is modal).
    void SetProgressDriver(std::function<void(CThemeProgressWindow&)> drive) { driveProgress_ = std::move(drive); }
    // What converts (ConvertCursorTheme unless replaced).
    void SetConverter(ThemeConverter convert) { convert_ = std::move(convert); }

    // The report of the last run; `ok` is false before any.
    const ThemeReport& Report() const { return report_; }

public slots:
    // Checks the fields, converts, tells the outcome; closes after a theme
    // was written and stays open otherwise.
    void accept() override;

private:
    void BrowseSource();
    void BrowseOutput();
    QMessageBox::StandardButton Ask(const PromptRequest& request);

    QLineEdit* source_ = nullptr;
    QLineEdit* output_ = nullptr;
    QComboBox* target_ = nullptr;
    QLineEdit* name_ = nullptr;
    std::vector<QCheckBox*> sizes_;
    PromptFunction prompt_;
    std::function<void(const QString&)> openFolder_;
    std::function<void(CThemeProgressWindow&)> driveProgress_;
    ThemeConverter convert_;
    ThemeReport report_;
};

} // namespace vex
