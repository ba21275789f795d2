#pragma once
// The program's help: the user manual (Markdown pages compiled into the
// program) shown in a window of its own, with links between the pages, back
// and forward. The web-page commands and links open the manual page that
// stands for them while their configured address is a placeholder.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/Settings.h"

class QTextBrowser;
class QToolButton;

namespace vex {

// Where the manual's pages live in the program's resources.
inline constexpr const char* kManualRoot = "qrc:/manual/";
inline constexpr const char* kManualContents = "index.md";

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    // Shows `page` (a file name of the manual, e.g. "editor.md"); an unknown
    // page shows the contents instead.
    void ShowPage(const QString& page);
    // The file name of the page shown ("browser.md").
    QString CurrentPage() const;
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
};

// Whether the manual holds `page`.
bool ManualHasPage(const QString& page);

// The one help window, made on first use (a top-level window that goes with
// `owner`), raised and turned to `page`.
CHelpWindow* ShowManual(QWidget* owner, const QString& page = QString::fromLatin1(kManualContents));
// The help window when one is open.
CHelpWindow* OpenHelpWindow();

// The manual page that stands for a web page of that kind.
QString ManualPageFor(WebPage kind);
// An address the project does not own yet (example.org and its hosts) or none.
bool IsPlaceholderAddress(const QString& address);
// Opens `address`, the configured web page of that kind: the manual page for
// it while the address is a placeholder, else the address in the desktop's
// browser. False when nothing could be opened.
bool OpenWebPage(WebPage kind, const QString& address, QWidget* owner);

} // namespace vex
