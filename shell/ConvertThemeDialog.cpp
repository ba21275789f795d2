/*
 * Builds the cursor-theme conversion dialog, plus the helpers that turn its fields into
 * ThemeOptions and a finished ThemeReport into text for the user. accept() checks the fields
 * through ReadOptions and runs the conversion inside a CThemeProgressWindow, which is modal unless
 * a driver replaces it. It keeps the report, then tells the outcome through Ask, which uses the
 * injected prompt or else ShowPrompt. accept() closes the dialog only after a successful run; bad
 * fields, failure and cancellation leave it open. sizes_ holds one check box per entry of
 * kOfferedSizes, in the same order, and SizeBox and ReadOptions depend on that.
 */
#include "shell/ConvertThemeDialog.h"

#include <array>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>


namespace vex {
namespace {

// The order here is the order of the check boxes in sizes_. SizeBox and ReadOptions use the same
// index i on both, so the two stay paired as long as sizes_ is filled from this array.
constexpr std::array<uint32_t, 8> kOfferedSizes{16, 24, 32, 48, 64, 96, 128, 256};
const QString kCaption = QStringLiteral("Convert Cursor Theme");
// Names beyond this many are counted, not listed, so the message fits a screen.
constexpr int kListedNames = 12;

// True when `size` is one of DefaultThemeSizes(); the constructor uses this to tick the initial
// boxes.
bool IsDefaultSize(uint32_t size)
{
    for (uint32_t s : DefaultThemeSizes())
        if (s == size) return true;
    return false;
}

// A folder holds an X theme when it has its index or its cursors.
bool LooksLikeXTheme(const QString& folder)
{
    const QDir dir(folder);
    // A "cursors" entry that is a plain file does not count, because isDir is false for it.
    return dir.exists(QStringLiteral("index.theme")) || QFileInfo(dir.filePath(QStringLiteral("cursors"))).isDir();
}

// Whether a file can be made in `folder`: tried, since permission bits say
// nothing to a privileged user or on a read-only mount.
bool CanWriteIn(const QString& folder)
{
    // The XXXXXX becomes a unique suffix, so the probe does not overwrite an existing file. The
    // temporary file is removed when `probe` goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vexmira-probe-XXXXXX")));
    return probe.open();
}

// The output folder itself when it exists, else the nearest folder above it
// that does (where it would be created); empty when a file stands in the way.
QString ExistingFolderFor(const QString& path)
{
    // The path is made absolute and cleaned so that climbing by absolutePath ends at the root.
    // Example: for "/home/u/new/deep" where only "/home/u" exists, the loop climbs twice and
    // returns "/home/u".
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    while (!info.exists()) {
        const QString up = info.absolutePath();
        // At the root, absolutePath equals the path itself; stopping here ends the loop when
        // nothing exists all the way up.
        if (up == info.absoluteFilePath()) return {};
        info = QFileInfo(up);
    }
    // If the nearest existing entry is a file, no folder can be made beneath it.
    return info.isDir() ? info.absoluteFilePath() : QString();
}

QString NameList(const std::vector<std::string>& names)
{
    QStringList shown;
    // Example: with 15 names, the first 12 are joined by ", " and " and 3 more" is appended.
    for (size_t i = 0; i < names.size() && i < size_t(kListedNames); ++i) shown << QString::fromStdString(names[i]);
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > size_t(kListedNames))
        text += QStringLiteral(" and %1 more").arg(names.size() - size_t(kListedNames));
    return text;
}

} // namespace

// The std::array converts to a span over all 8 entries; its static storage keeps the span valid.
std::span<const uint32_t> OfferedThemeSizes() { return kOfferedSizes; }

QString ThemeReportText(const ThemeReport& report)
{
    // Cancellation is tested before `ok`, so a cancelled run reads as cancelled and not as an
    // error.
    if (report.cancelled) return QStringLiteral("The conversion was cancelled.");
    if (!report.ok)
        return QStringLiteral("The theme could not be converted:\n%1").arg(QString::fromStdString(report.error));
    // The count is the number of written names, and it is shown even when zero; each list follows
    // only when it is non-empty.
    QString text = QStringLiteral("%1 cursors written to %2.")
                       .arg(report.written.size())
                       .arg(QString::fromStdString(report.themeDir));
    if (!report.written.empty()) text += QStringLiteral("\n\nWritten: ") + NameList(report.written) + QLatin1Char('.');
    if (!report.missing.empty())
        text += QStringLiteral("\n\nMissing from the source: ") + NameList(report.missing) + QLatin1Char('.');
    if (!report.warnings.empty()) {
        text += QStringLiteral("\n\nWarnings:");
        // Warnings go one per line under the same kListedNames cap, with the rest counted on a
        // final line.
        for (size_t i = 0; i < report.warnings.size() && i < size_t(kListedNames); ++i)
            text += QStringLiteral("\n- ") + QString::fromStdString(report.warnings[i]);
        if (report.warnings.size() > size_t(kListedNames))
            text += QStringLiteral("\n- and %1 more").arg(report.warnings.size() - size_t(kListedNames));
    }
    return text;
}

QString ThemeFolderToShow(const ThemeReport& report, ThemeTarget target)
{
    const QString dir = QString::fromStdString(report.themeDir);
    const QString cursors = QDir(dir).filePath(QStringLiteral("cursors"));
    // Only an X11 run shows its cursors subfolder, and only when it exists; other runs show the
    // theme folder itself.
    if (target == ThemeTarget::X11 && QFileInfo(cursors).isDir()) return cursors;
    return dir;
}

CConvertThemeDialog::CConvertThemeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(kCaption);
    auto* form = new QFormLayout(this);

    // Builds one row of label, edit and Browse button. `edit` is a reference, so the member passed
    // in (source_ or output_) receives the new field, and `browse` is the slot the button calls.
    const auto folderRow = [this, form](const QString& label, QLineEdit*& edit, void (CConvertThemeDialog::*browse)()) {
        auto* row = new QHBoxLayout;
        edit = new QLineEdit(this);
        edit->setMinimumWidth(320);
        auto* button = new QPushButton(QStringLiteral("Browse\u2026"), this);
        connect(button, &QPushButton::clicked, this, browse);
        row->addWidget(edit, 1);
        row->addWidget(button);
        // A row that is a layout gets no buddy of its own: the label's key
        // must reach the field.
        auto* caption = new QLabel(label, this);
        caption->setBuddy(edit);
        form->addRow(caption, row);
    };
    folderRow(QStringLiteral("&Source theme:"), source_, &CConvertThemeDialog::BrowseSource);
    folderRow(QStringLiteral("&Output folder:"), output_, &CConvertThemeDialog::BrowseOutput);

    target_ = new QComboBox(this);
    // The item data is the enum value as an int. ReadOptions reads it back through currentData,
    // and SetTarget finds it through findData.
    target_->addItem(QStringLiteral("X11 (Xcursor theme)"), int(ThemeTarget::X11));
    target_->addItem(QStringLiteral("Windows (.cur and .ani with install.inf)"), int(ThemeTarget::Windows));
    target_->addItem(QStringLiteral("Hyprcursor"), int(ThemeTarget::Hyprcursor));
    form->addRow(QStringLiteral("&Target:"), target_);

    auto* sizes = new QGridLayout;
    int column = 0;
    for (uint32_t size : kOfferedSizes) {
        auto* box = new QCheckBox(QString::number(size), this);
        box->setChecked(IsDefaultSize(size));
        sizes->addWidget(box, 0, column++);
        // Appended in kOfferedSizes order, which keeps index i of both containers on the same
        // size.
        sizes_.push_back(box);
    }
    form->addRow(QStringLiteral("Sizes:"), sizes);

    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("taken from the source"));
    form->addRow(QStringLiteral("&Name:"), name_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Ok is relabelled. Its accepted signal reaches the overridden accept, so validation and
    // conversion run before any close.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Convert"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CConvertThemeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QCheckBox* CConvertThemeDialog::SizeBox(uint32_t size) const
{
    // Finds the size's index in kOfferedSizes and returns the box at the same index.
    for (size_t i = 0; i < kOfferedSizes.size(); ++i)
        if (kOfferedSizes[i] == size) return sizes_[i];
    return nullptr;
}

void CConvertThemeDialog::SetTarget(ThemeTarget target)
{
    // findData gives -1 for a target with no item, and setCurrentIndex(-1) leaves no current item.
    target_->setCurrentIndex(target_->findData(int(target)));
}

bool CConvertThemeDialog::ReadOptions(ThemeOptions& options, QString& error) const
{
    // Trimming makes a field of only spaces count as empty.
    const QString source = source_->text().trimmed();
    const QString output = output_->text().trimmed();
    const QString name = name_->text().trimmed();
    // The checks run in this order and stop at the first failure. `options` is written only after
    // every check has passed.
    if (source.isEmpty()) {
        error = QStringLiteral("Choose the folder of the theme to convert.");
        return false;
    }
    if (!QFileInfo(source).isDir()) {
        error = QStringLiteral("The source folder %1 does not exist.").arg(source);
        return false;
    }
    if (output.isEmpty()) {
        error = QStringLiteral("Choose the folder to write the theme in.");
        return false;
    }
    std::vector<uint32_t> chosen;
    for (size_t i = 0; i < kOfferedSizes.size(); ++i)
        if (sizes_[i]->isChecked()) chosen.push_back(kOfferedSizes[i]);
    if (chosen.empty()) {
        error = QStringLiteral("Tick at least one size.");
        return false;
    }
    // An empty name passes these checks.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        error = QStringLiteral("A theme name cannot be \".\" or \"..\" nor contain \"/\".");
        return false;
    }
    // The output folder need not exist yet: the nearest existing folder above it is probed for
    // write access instead.
    const QString existing = ExistingFolderFor(output);
    if (existing.isEmpty() || !CanWriteIn(existing)) {
        error = QStringLiteral("Cannot write in the output folder %1.").arg(output);
        return false;
    }
    // Relative paths are resolved against the process's current directory.
    options.source = QDir(source).absolutePath().toStdString();
    options.outputDir = QDir(output).absolutePath().toStdString();
    options.target = static_cast<ThemeTarget>(target_->currentData().toInt());
    options.sizes = std::move(chosen);
    options.name = name.toStdString();
    return true;
}

QMessageBox::StandardButton CConvertThemeDialog::Ask(const PromptRequest& request)
{
    // An injected prompt_ replaces the message box, so an answer can be supplied without a modal
    // dialog.
    return prompt_ ? prompt_(request) : ShowPrompt(this, request);
}

void CConvertThemeDialog::accept()
{
    ThemeOptions options;
    QString error;
    if (!ReadOptions(options, error)) {
        Ask({error, kCaption, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton});
        return;
    }
    // Saved here because `options` is moved into the progress window on the next line.
    const ThemeTarget target = options.target;
    {
        // The inner scope destroys the progress window before any message is shown.
        CThemeProgressWindow progress(std::move(options), convert_, this);
        if (driveProgress_) driveProgress_(progress);
        else progress.exec();
        // Waits after exec or the driver returns, so the report is read only once the conversion
        // has ended.
        progress.Wait();
        report_ = progress.Report();
    }
    const QString text = ThemeReportText(report_);
    // Failure or cancellation is told as a warning or as information, and the dialog stays open so
    // the fields can be changed.
    if (!report_.ok) {
        Ask({text, kCaption, report_.cancelled ? QMessageBox::Information : QMessageBox::Warning, QMessageBox::Ok,
             QMessageBox::NoButton});
        return;
    }
    // Any warnings make even a success message a warning; Yes is the default button.
    const auto answer = Ask({text + QStringLiteral("\n\nShow the theme in the browser?"), kCaption,
                             report_.warnings.empty() ? QMessageBox::Information : QMessageBox::Warning,
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
    // The dialog closes whatever the answer. The folder is opened only on Yes and only when
    // openFolder_ is set.
    QDialog::accept();
    if (answer == QMessageBox::Yes && openFolder_) openFolder_(ThemeFolderToShow(report_, target));
}

void CConvertThemeDialog::BrowseSource()
{
    // The current field text is the dialog's starting folder. An empty result means the user
    // cancelled, and the fields are left as they were.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Theme to convert"), source_->text());
    if (folder.isEmpty()) return;
    source_->setText(folder);
    // An X theme is most often converted for Windows, anything else for X.
    SetTarget(LooksLikeXTheme(folder) ? ThemeTarget::Windows : ThemeTarget::X11);
}

void CConvertThemeDialog::BrowseOutput()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder to write the theme in"),
                                                             output_->text());
    if (!folder.isEmpty()) output_->setText(folder);
}

} // namespace vex
