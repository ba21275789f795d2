/*
 * Shows the manual, Markdown pages in a Qt resource, in one shared top-level window. ShowManual
 * creates that window on first use, places it over its owner and turns it to a page. ShowPage
 * falls back to the contents page for any name ManualHasPage rejects. Inside the window, a clicked
 * link opens there only when it names a manual page; every other link goes to QDesktopServices.
 * OpenWebPage chooses between the manual and the desktop browser with IsPlaceholderAddress.
 * EnsureManual registers the resources once, before the first existence check.
 */
#include "shell/HelpWindow.h"

#include <algorithm>

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/Artwork.h"

// The manual is compiled into the application library; a static library
// names its resources once before their first use (outside any namespace).
static void RegisterManualResources() { Q_INIT_RESOURCE(manual); }

namespace vex {
namespace {

// The QPointer becomes null when the window is deleted. ShowManual then builds a new window, and
// OpenHelpWindow returns null until it does.
QPointer<CHelpWindow> gHelpWindow;

void EnsureManual()
{
    // A function-local static is initialised exactly once, so the resources are registered on the
    // first call only.
    static const bool registered = [] {
        RegisterManualResources();
        return true;
    }();
    (void)registered;
}

QUrl PageUrl(const QString& page)
{
    // Example: "editor.md" becomes "qrc:/manual/editor.md".
    return QUrl(QString::fromLatin1(kManualRoot) + page);
}

QToolButton* NavigationButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setText(text);
    button->setToolTip(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// A first showing fits the screen its owner is on and stands over the owner,
// never partly off the screen's free area.
void PlaceOnScreen(QWidget* window, QWidget* owner)
{
    // Without an owner the primary screen is used; with no screen at all the window keeps its
    // geometry.
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // Capped at 90% of the free area in each direction. Example: free room of 1280 x 720 allows at
    // most 1152 x 648, so the default 760 x 680 becomes 760 x 648.
    const QSize size = window->size().boundedTo(room.size() * 9 / 10);
    QRect placed(QPoint(), size);
    placed.moveCenter(owner ? owner->frameGeometry().center() : room.center());
    // The size never exceeds the room, so the upper bound is never below the lower one. Example:
    // room 0..1279 wide and width 760 keeps the left edge within 0..520.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
    window->setGeometry(placed);
}

} // namespace

bool ManualHasPage(const QString& page)
{
    EnsureManual();
    // Accepts only a plain file name ending in ".md". Rejecting "/" keeps lookups at the top level
    // of :/manual/.
    return !page.isEmpty() && !page.contains(QLatin1Char('/')) && page.endsWith(QLatin1String(".md")) &&
           QFile::exists(QStringLiteral(":/manual/") + page);
}

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Vexmira Help"));
    setWindowIcon(ProgramIcon());
    setObjectName(QStringLiteral("HelpWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    back_ = NavigationButton(this, QStyle::SP_ArrowBack, QStringLiteral("Back"));
    forward_ = NavigationButton(this, QStyle::SP_ArrowForward, QStringLiteral("Forward"));
    auto* contents = NavigationButton(this, QStyle::SP_DirHomeIcon, QStringLiteral("Contents"));
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addWidget(contents);
    bar->addStretch(1);
    layout->addLayout(bar);
    browser_ = new QTextBrowser(this);
    // Pages of the manual open here; addresses on the web go to the browser.
    browser_->setOpenLinks(false);
    layout->addWidget(browser_, 1);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // A relative link is resolved against the current page first. A qrc or relative link whose
        // file name is not a manual page falls through to the desktop.
        if (url.scheme() == QLatin1String("qrc") || url.isRelative()) {
            const QUrl target = url.isRelative() ? browser_->source().resolved(url) : url;
            const QString page = target.fileName();
            if (ManualHasPage(page)) {
                browser_->setSource(target, QTextDocument::MarkdownResource);
                return;
            }
        }
        QDesktopServices::openUrl(url);
    });
    // Both buttons start disabled; the browser's backwardAvailable and forwardAvailable signals
    // enable them later.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contents, &QToolButton::clicked, this, [this] { ShowPage(QString::fromLatin1(kManualContents)); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        // A page's title is its first heading.
        const QString title = browser_->document()->firstBlock().text().trimmed();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Vexmira Help")
                                       : QStringLiteral("Vexmira Help - %1").arg(title));
    });
    // The initial size, which PlaceOnScreen may shrink to fit the screen.
    resize(760, 680);
}

void CHelpWindow::ShowPage(const QString& page)
{
    const QString shown = ManualHasPage(page) ? page : QString::fromLatin1(kManualContents);
    browser_->setSource(PageUrl(shown), QTextDocument::MarkdownResource);
}

QString CHelpWindow::CurrentPage() const
{
    // The file-name part of the source URL; empty before any page has been set.
    return browser_->source().fileName();
}

CHelpWindow* ShowManual(QWidget* owner, const QString& page)
{
    if (!gHelpWindow) {
        // Parented to the owner's top-level window; the Qt::Window flag keeps it a separate
        // window.
        QWidget* ownerWindow = owner ? owner->window() : nullptr;
        gHelpWindow = new CHelpWindow(ownerWindow);
        PlaceOnScreen(gHelpWindow, ownerWindow);
    }
    // An existing window is reused: it only changes page and is shown, raised and activated.
    gHelpWindow->ShowPage(page);
    gHelpWindow->show();
    gHelpWindow->raise();
    gHelpWindow->activateWindow();
    return gHelpWindow;
}

CHelpWindow* OpenHelpWindow() { return gHelpWindow; }

QString ManualPageFor(WebPage kind)
{
    // The support kinds share support.md; the site and home kinds fall through to the contents
    // page.
    switch (kind) {
    case WebPage::Tech:
    case WebPage::Community:
    case WebPage::Faq:
    case WebPage::Update:
        return QStringLiteral("support.md");
    case WebPage::Website:
    case WebPage::Home:
    case WebPage::HomeLower:
        break;
    }
    return QString::fromLatin1(kManualContents);
}

bool IsPlaceholderAddress(const QString& address)
{
    const QString host = QUrl(address.trimmed()).host().toLower();
    return address.trimmed().isEmpty() || host == QLatin1String("example.org") ||
           host.endsWith(QLatin1String(".example.org"));
}

bool OpenWebPage(WebPage kind, const QString& address, QWidget* owner)
{
    // ShowManual always returns the window it creates or reuses, so the manual branch reports
    // true. The other branch returns what openUrl reports.
    if (IsPlaceholderAddress(address)) return ShowManual(owner, ManualPageFor(kind)) != nullptr;
    return QDesktopServices::openUrl(QUrl(address));
}

} // namespace vex
