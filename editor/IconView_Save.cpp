// Saving the editor's image: the document checks the format, asks the
// multi-frame question through the canvas and writes the file; the canvas
// lands its floating selection first and tells the window of the file.

#include "editor/IconView.h"

namespace vex {

int CIconView::SaveImageAs(const QString& path, uint32_t type, bool showMessages, bool allFramesWithoutAsking)
{
    CommitFloatingSelection();
    const int code = document_->SaveImageAs(path, type, currentFrame_, showMessages, allFramesWithoutAsking);
    // Last, so whoever shows the file sees the editor in its saved state.
    if (code == kSaved) emit FileSaved(path);
    return code;
}

QMessageBox::StandardButton CIconView::Prompt(const PromptRequest& request)
{
    // The format messages have no owner window, as the other save messages.
    return prompt_ ? prompt_(request) : ShowPrompt(nullptr, request);
}

} // namespace vex
