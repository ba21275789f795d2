/*
 * Runs the icon editor's print and print-preview commands. Each renders every frame to a Raster
 * and lays the frames out as a PrintDocument on the shared application printer at the stored pixel
 * scale. Print goes through the print dialog, whose scaling tab stores the chosen scale back for
 * later runs. The preview window hands over to the print command when its print button is used.
 */
#include "printing/PrintCommands.h"

#include <algorithm>
#include <memory>

#include <QFormLayout>
#include <QPrintDialog>
#include <QPrinter>

#include "editor/IconView.h"
#include "printing/PrintDocument.h"
#include "printing/PrintPreviewWindow.h"
#include "printing/PrintScaleBox.h"

namespace vex {
namespace {

const QString kPrintCaption = QStringLiteral("Print");

} // namespace

std::vector<Raster> FramesForPrinting(const CIconView& editor)
{
    std::vector<Raster> frames;
    for (uint32_t i = 0; i < editor.FrameCount(); ++i) {
        std::unique_ptr<CFrameImage> frame = editor.RenderFrame(int32_t(i));
        // A frame that fails to render still adds an empty Raster, keeping one entry per frame.
        frames.push_back(frame ? Raster(*frame) : Raster());
    }
    return frames;
}

void RunPrintCommand(CIconView& editor, QWidget* parent)
{
    QPrinter& printer = ApplicationPrinter();
    PrintDocument document(FramesForPrinting(editor), StoredPrintScale());
    document.Lay(printer.width(), printer.height(), printer.resolution());
    QPrintDialog dialog(&printer, parent);
    // The maximum is at least 1, so the dialog's page range stays valid when the document has no
    // pages.
    dialog.setMinMax(1, std::max(document.PageCount(), 1));
    // The dialog's own tab for how large the pixels print.
    auto* tab = new QWidget;
    tab->setWindowTitle(QStringLiteral("Scaling"));
    auto* form = new QFormLayout(tab);
    auto* scaleBox = new CPrintScaleBox(tab);
    scaleBox->setObjectName(QStringLiteral("printScale"));
    scaleBox->SetScale(document.Scale());
    form->addRow(scaleBox);
    dialog.setOptionTabs({tab});
    // Cancelling leaves the stored scale unchanged.
    if (dialog.exec() != QDialog::Accepted) return;
    document.SetScale(scaleBox->Scale());
    StorePrintScale(document.Scale());
    // Any problem reported while printing is shown to the user as a warning.
    if (auto problem = PrintDocumentRange(printer, document))
        editor.Prompt({*problem, kPrintCaption, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton});
}

void RunPrintPreviewCommand(CIconView& editor, QWidget* parent)
{
    auto document = std::make_unique<PrintDocument>(FramesForPrinting(editor), StoredPrintScale());
    QPrinter& printer = ApplicationPrinter();
    // The layout is checked before any window opens, and a problem ends the command with a
    // warning.
    if (auto problem = PrintLayoutProblem(document->Lay(printer.width(), printer.height(), printer.resolution()))) {
        editor.Prompt({*problem, QStringLiteral("Print Preview"), QMessageBox::Warning, QMessageBox::Ok,
                       QMessageBox::NoButton});
        return;
    }
    CPrintPreviewWindow window(std::move(document), printer, parent);
    // The lambda holds the editor by reference, which is valid because the window lives only
    // within this function.
    window.SetPrompt([&editor](const PromptRequest& r) { return editor.Prompt(r); });
    window.exec();
    // The print button leaves the preview for the print dialog.
    if (window.PrintRequested()) RunPrintCommand(editor, parent);
}

} // namespace vex
