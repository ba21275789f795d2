#include "printing/PrintCommands.h"

#include <algorithm>
#include <memory>

#include <QPrintDialog>
#include <QPrinter>

#include "editor/IconView.h"
#include "printing/PrintDocument.h"
#include "printing/PrintPreviewWindow.h"

namespace vex {
namespace {

const QString kPrintCaption = QStringLiteral("Print");

} // namespace

std::vector<Raster> FramesForPrinting(const CIconView& editor)
{
    std::vector<Raster> frames;
    for (uint32_t i = 0; i < editor.FrameCount(); ++i) {
        std::unique_ptr<CFrameImage> frame = editor.RenderFrame(int32_t(i));
        frames.push_back(frame ? Raster(*frame) : Raster());
    }
    return frames;
}

void RunPrintCommand(CIconView& editor, QWidget* parent)
{
    QPrinter& printer = ApplicationPrinter();
    PrintDocument document(FramesForPrinting(editor));
    document.Lay(printer.width(), printer.height());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, std::max(document.PageCount(), 1));
    if (dialog.exec() != QDialog::Accepted) return;
    if (auto problem = PrintDocumentRange(printer, document))
        editor.Prompt({*problem, kPrintCaption, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton});
}

void RunPrintPreviewCommand(CIconView& editor, QWidget* parent)
{
    auto document = std::make_unique<PrintDocument>(FramesForPrinting(editor));
    QPrinter& printer = ApplicationPrinter();
    if (auto problem = PrintLayoutProblem(document->Lay(printer.width(), printer.height()))) {
        editor.Prompt({*problem, QStringLiteral("Print Preview"), QMessageBox::Warning, QMessageBox::Ok,
                       QMessageBox::NoButton});
        return;
    }
    CPrintPreviewWindow window(std::move(document), printer, parent);
    window.SetPrompt([&editor](const PromptRequest& r) { return editor.Prompt(r); });
    window.exec();
    // The print button leaves the preview for the print dialog.
    if (window.PrintRequested()) RunPrintCommand(editor, parent);
}

} // namespace vex
