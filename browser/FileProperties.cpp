/*
 * Gathers a file's facts as display strings and shows them in a read-only dialog. FactsOfFile
 * reads the name, folder, size, type and time through QFileInfo, QLocale and QMimeDatabase, and
 * DimensionsOf supplies the picture size; the dialog computes the facts once, keeps them and shows
 * each as a selectable label in a form.
 */
#include "browser/FileProperties.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include "image/Raster.h"
#include "image/files/FramePreview.h"

namespace vex {
namespace {

// Files above this are measured only from their headers: reading a whole
// large picture would hold the window.
constexpr qint64 kMeasureByReadingBytes = 16 * 1024 * 1024;

QString DimensionsOf(const QString& path, qint64 bytes)
{
    QImageReader reader(path);
    QSize size = reader.size();
    // The header-only size from QImageReader comes first; previews are read only when it fails and
    // the file is at most 16 MiB.
    if (!size.isValid() && bytes <= kMeasureByReadingBytes) {
        // Formats the desktop's readers do not know: the program's own.
        PreviewRequest request;
        request.side = 4096;
        std::string error;
        const std::string p = path.toStdString();
        ReadPreviews(p, QFileInfo(path).fileName().toStdString(), request,
                     [&](int, Raster& picture) {
                         size = QSize(static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()));
                         return false;
                     },
                     error);
    }
    // When both routes fail the result is empty, which the dialog shows as Unknown.
    return size.isValid() ? QString("%1 × %2").arg(size.width()).arg(size.height()) : QString();
}

} // namespace

FileFacts FactsOfFile(const QString& path)
{
    const QFileInfo info(path);
    FileFacts facts;
    facts.name = info.fileName();
    facts.folder = info.absolutePath();
    const QLocale locale;
    const qint64 bytes = info.size();
    facts.size = QString("%1 bytes").arg(locale.toString(bytes));
    // From 1024 bytes the locale's short form leads and the exact count follows in brackets; 500
    // stays "500 bytes".
    if (bytes >= 1024) facts.size = QString("%1 (%2)").arg(locale.formattedDataSize(bytes), facts.size);
    facts.type = QMimeDatabase().mimeTypeForFile(info).comment();
    facts.dimensions = DimensionsOf(path, bytes);
    facts.modified = locale.toString(info.lastModified(), QLocale::LongFormat);
    return facts;
}

CFilePropertiesDialog::CFilePropertiesDialog(const QString& path, QWidget* parent)
    : QDialog(parent), facts_(FactsOfFile(path))
{
    setWindowTitle(QString("Properties of %1").arg(facts_.name));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto row = [&](const char* label, const QString& value) {
        auto* shown = new QLabel(value.isEmpty() ? QString("Unknown") : value);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(label), shown);
    };
    row("Name:", facts_.name);
    row("Folder:", facts_.folder);
    row("Size:", facts_.size);
    row("Type:", facts_.type);
    row("Dimensions:", facts_.dimensions);
    row("Modified:", facts_.modified);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so pressing it closes the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace vex
