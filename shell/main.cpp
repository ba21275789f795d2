// Vexmira's entry point ("vexmira --help" for the command line). Besides it, environment variables
// serve headless runs: VEXMIRA_SCREENSHOT=FILE saves a PNG of the main window
// after VEXMIRA_SCREENSHOT_DELAY_MS milliseconds (default 1500) and quits.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "image/codecs/metafile/RasterWMF.h"
#include "shell/MainFrame.h"
#include "shell/VexmiraApp.h"

namespace {

// Set once the picture is taken: 0 saved, 1 not.
int gScreenshotResult = -1;

// Armed before start-up, so a dialog shown during start-up (the update
// reminder) does not hold the picture back; exiting leaves every event loop.
void ScheduleScreenshot(const vex::CVexmiraApp& app)
{
    const QString path = qEnvironmentVariable("VEXMIRA_SCREENSHOT");
    if (path.isEmpty()) return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("VEXMIRA_SCREENSHOT_DELAY_MS", &ok);
    if (!ok || delay < 0) delay = 1500;
    QTimer::singleShot(delay, qApp, [&app, path] {
        QMainWindow* window = app.MainFrame();
        if (!window) return;
        const QPixmap shot = window->grab();
        const bool saved = shot.save(path, "PNG");
        std::printf("screenshot %s %dx%d window %dx%d%s\n", qPrintable(path), shot.width(), shot.height(),
                    window->width(), window->height(), saved ? "" : " (not saved)");
        std::fflush(stdout);
        gScreenshotResult = saved ? 0 : 1;
        QCoreApplication::exit(gScreenshotResult);
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The usage and a missing path are answered before any window system is
    // needed, so they work in a terminal without a display.
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const vex::CommandLine line = vex::ParseCommandLine(args, QDir::currentPath());
    if (line.kind == vex::CommandLine::Kind::Help) {
        std::fputs(qPrintable(vex::UsageText()), stdout);
        return 0;
    }
    // Options of Qt's own ("-platform xcb") are taken out by the application
    // object first.
    const bool qtOptions = std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith('-'); });
    if (line.kind == vex::CommandLine::Kind::Path && !qtOptions && !QFileInfo::exists(line.path)) {
        std::fprintf(stderr, "vexmira: %s: no such file or folder\n", qPrintable(line.path));
        return 1;
    }
    QApplication qapp(argc, argv);
    vex::RegisterMetafileCodec();
    vex::CVexmiraApp app;
    args = QCoreApplication::arguments();
    args.removeFirst();
    ScheduleScreenshot(app);
    const vex::CommandLine given = vex::ParseCommandLine(args, QDir::currentPath());
    if (!app.InitInstance(args, QDir::currentPath())) {
        // The uninstall switch ends the program as planned; a path that went
        // missing meanwhile or a frame that could not be built is a failure.
        if (given.kind == vex::CommandLine::Kind::Uninstall) return 0;
        if (given.kind == vex::CommandLine::Kind::Path)
            std::fprintf(stderr, "vexmira: %s: no such file or folder\n", qPrintable(given.path));
        return 1;
    }
    // Taken while a start-up dialog was open.
    if (gScreenshotResult >= 0) return gScreenshotResult;
    return QApplication::exec();
}
