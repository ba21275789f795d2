// Save and Save As of the child frame: the save dialog with a filter per
// writable format, the default extension of the chosen filter, the question
// after a failed save, and what the browser shows once a file is written.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "browser/ShellIconListView.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "image/FormatTable.h"
#include "image/ImageType.h"

namespace vex {
namespace {

// The type a saved name stands for; names of no known type are bitmaps.
uint32_t TypeForSaving(const QString& name)
{
    const uint32_t type = TypeFromName(QFileInfo(name).fileName().toStdString());
    return type == TypeUnknown ? uint32_t{TypeBmp} : type;
}

// Formats with no writer (the metafiles) are left out of the save dialog.
bool HasNoWriter(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && row->writes == FrameWrites::Nothing;
}

SaveDialogRequest MakeRequest(const CIconView& editor, const QString& folder)
{
    SaveDialogRequest request;
    request.folder = folder;
    request.name = editor.GetPathName().value_or(QString());
    const std::vector<SaveFilter>& filters = SaveDialogFilters();
    for (size_t i = 0; i < filters.size(); ++i) {
        request.filters << filters[i].filter;
        request.extensions << filters[i].extension;
        if (filters[i].type != TypeUnknown && filters[i].type == editor.GetFileType())
            request.selectedFilter = int(i);
    }
    return request;
}

} // namespace

const std::vector<SaveFilter>& SaveDialogFilters()
{
    // The open dialog's list ("description|patterns|" pairs, all formats
    // first) without the metafiles, which have no writer.
    static const std::vector<SaveFilter> filters = [] {
        std::vector<SaveFilter> out;
        const QStringList parts = QString::fromStdString(FileDialogFilter(-1)).split(QLatin1Char('|'));
        for (int i = 0, position = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2, ++position) {
            const QString extension = QString::fromStdString(FileDialogFilter(position));
            const uint32_t type = position == 0 ? uint32_t{TypeUnknown} : TypeFromName("x." + extension.toStdString());
            QStringList patterns;
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString pattern = p.trimmed();
                if (!pattern.isEmpty() && !HasNoWriter(TypeFromName(pattern.toStdString()))) patterns << pattern;
            }
            if (HasNoWriter(type) || patterns.isEmpty()) continue;
            // The dialog reads space-separated patterns from the parentheses
            // at the end, which take the place of the description's own.
            QString description = parts[i];
            const qsizetype open = description.lastIndexOf(QStringLiteral(" ("));
            if (open > 0) description.truncate(open);
            out.push_back({QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' '))), extension, type});
        }
        return out;
    }();
    return filters;
}

std::optional<SaveDialogAnswer> ShowSaveDialog(QWidget* parent, const SaveDialogRequest& request)
{
    QFileDialog dialog(parent, QStringLiteral("Save As"), request.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.filters);
    const QString selected = request.filters.value(request.selectedFilter);
    dialog.selectNameFilter(selected);
    // The dialog appends the chosen filter's extension itself, so its
    // question before overwriting sees the name that will be written.
    dialog.setDefaultSuffix(request.extensions.value(request.selectedFilter));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString& filter) {
        dialog.setDefaultSuffix(request.extensions.value(int(request.filters.indexOf(filter))));
    });
    if (!request.name.isEmpty()) dialog.selectFile(request.name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return SaveDialogAnswer{dialog.selectedFiles().front(), int(request.filters.indexOf(dialog.selectedNameFilter()))};
}

int RunSaveAs(CIconView* editor, const SaveAsSetup& setup, int* saveCode)
{
    if (saveCode) *saveCode = -1;
    if (!editor) {
        const PromptRequest message{QStringLiteral("There was a problem retrieving the image.\nThe image cannot be saved."),
                                    QStringLiteral("Cannot see workspace."), QMessageBox::Critical, QMessageBox::Ok,
                                    QMessageBox::NoButton};
        setup.prompt ? setup.prompt(message) : ShowPrompt(setup.parent, message);
        return kSaveAsStopped;
    }
    const SaveDialogRequest request = MakeRequest(*editor, setup.folder);
    const std::optional<SaveDialogAnswer> answer =
        setup.dialog ? setup.dialog(setup.parent, request) : ShowSaveDialog(setup.parent, request);
    if (!answer || answer->fileName.isEmpty()) return kSaveAsCancelled;
    QString name = answer->fileName;
    if (QFileInfo(name).suffix().isEmpty() && answer->filter >= 0 && answer->filter < request.extensions.size())
        name = QStringLiteral("%1.%2").arg(name, request.extensions[answer->filter]);
    const int code = editor->SaveImageAs(name, TypeForSaving(name), true, false);
    if (saveCode) *saveCode = code;
    if (code == kSaved) return kSaveAsDone;
    if (code == kSaveCancelled) return kSaveAsCancelled;
    const auto choice = editor->Prompt({QStringLiteral("There was a problem saving, would you like to continue?"),
                                        QStringLiteral("Error saving"), QMessageBox::Warning,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    return choice == QMessageBox::Yes ? kSaveAsDone : kSaveAsStopped;
}

int CChildFrame::Save()
{
    CIconView* editor = GetEditor();
    if (!editor) return kSaveAsStopped;
    if (!editor->CanSaveInPlace()) return SaveAs();
    const QString path = *editor->GetPathName();
    return editor->SaveImageAs(path, TypeForSaving(path), true, false);
}

int CChildFrame::SaveAs(int* saveCode)
{
    SaveAsSetup setup;
    setup.folder = CurrentFolder();
    setup.parent = this;
    setup.dialog = saveDialog_;
    return RunSaveAs(GetEditor(), setup, saveCode);
}

void CChildFrame::OnFileSaved(const QString& path)
{
    if (list_ && list_->UpdateFileTile(path)) {
        list_->SelectEditorFile(path);
        return;
    }
    emit showSavedFileRequested(path);
}

} // namespace vex
