#include "shell/VexmiraApp.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "window/ChildFrame.h"
#include "platform/RegisteredEvents.h"
#include "shell/options/Associations.h"
#include "shell/MainFrame.h"
#include "shell/RecoveryWindow.h"
#include "shell/UpdateReminder.h"

namespace vex {

bool IsUninstallSwitch(const QString& tail)
{
    return tail.compare(QLatin1String("/Uninstal"), Qt::CaseInsensitive) == 0;
}

CommandLine ParseCommandLine(const QStringList& args, const QString& workingDir)
{
    CommandLine line;
    if (args.isEmpty()) return line;
    if (IsUninstallSwitch(args.join(QLatin1Char(' ')))) {
        line.kind = CommandLine::Kind::Uninstall;
        return line;
    }
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        line.kind = CommandLine::Kind::Help;
        return line;
    }
    // The first argument names the file or folder; the shell may pass more,
    // which one window cannot show at once.
    line.kind = CommandLine::Kind::Path;
    line.path = QDir::cleanPath(QDir(workingDir).absoluteFilePath(args.first()));
    return line;
}

QString UsageText()
{
    return QStringLiteral(
        "usage: vexmira [FILE_OR_FOLDER]\n"
        "       vexmira /Uninstal\n"
        "       vexmira --help\n"
        "\n"
        "Browse and edit icons, cursors, animated cursors and other pictures.\n"
        "\n"
        "  FILE_OR_FOLDER  a folder to show, or a file to open in its folder; without\n"
        "                  one, the folder and file of the last session\n"
        "  /Uninstal       give the file types taken over back to their former\n"
        "                  programs and end without a window\n"
        "  -h, --help      print this text and end\n"
        "\n"
        "A path that does not exist ends the program with exit status 1.\n"
        "The manual: Help > Help Topics (F1) in the program.\n");
}

CVexmiraApp::CVexmiraApp()
{
    // The three messages exist before any window.
    RegisteredEventType(kMsgShow);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vexmira"));
}

CVexmiraApp::~CVexmiraApp() = default;

bool CVexmiraApp::OpenDocumentFile(const QString& path)
{
    return mainFrame_ && mainFrame_->OpenPath(path) == 1;
}

bool CVexmiraApp::InitInstance(const QStringList& args, const QString& workingDir)
{
    const CommandLine line = ParseCommandLine(args, workingDir);
    if (line.kind == CommandLine::Kind::Uninstall) {
        // No window is shown, so a failure can only be told on the console.
        const AssociationResult restored = RestoreAssociations(DefaultAssociationPlaces());
        if (!restored.ok) std::fprintf(stderr, "vexmira: %s\n", qPrintable(restored.error));
        return false;
    }
    if (line.kind == CommandLine::Kind::Help) return false;
    mainFrame_ = std::make_unique<CMainFrame>();
    if (line.kind == CommandLine::Kind::Path) {
        if (!OpenDocumentFile(line.path)) {
            mainFrame_.reset();
            return false;
        }
    } else {
        mainFrame_->NewWindow();
    }
    if (showWindow_) {
        if (mainFrame_->RestorePlacement()) {
            // The stored size and place, maximised when it was.
            mainFrame_->show();
        } else {
            // Maximised; the normal size is the screen's work area, so a
            // display without a window manager shows it whole.
            if (QScreen* screen = QGuiApplication::primaryScreen())
                mainFrame_->setGeometry(screen->availableGeometry());
            mainFrame_->showMaximized();
        }
    }
    mainFrame_->RestoreBarLayout();
    // The title names the file or folder from the start.
    mainFrame_->UpdateTitles();
    if (CChildFrame* child = mainFrame_->ActiveChild()) child->RestoreSplitterSizes();
    const QDateTime now = now_.isValid() ? now_ : QDateTime::currentDateTime();
    CMainFrame* frame = mainFrame_.get();
    RunUpdateReminder(now, [frame] { ShowUpdateDialog(frame); });
    // Images a program before this one left unsaved; tests that keep the
    // window hidden are not asked.
    if (showWindow_) OfferRecovery(frame, RecoveryStore::Session());
    return true;
}

} // namespace vex
