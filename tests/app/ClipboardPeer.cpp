// Another program on the same display, for the clipboard tests: it reads
// what Vexmira copied, or offers a picture or a file list of its own.
//
//   read-png OUT     waits for "image/png" on the clipboard, checks that Qt
//                    reads it as a picture with an alpha channel, writes the
//                    bytes to OUT and prints the formats offered (one a line)
//   offer-png FILE   offers FILE's bytes as "image/png" and nothing else
//   offer-urls PATH  offers PATH as a list of one file and nothing else
//
// An offering peer prints "ready" once it owns the clipboard and keeps it
// until its standard input closes (the owner must stay alive while others
// read). Exit codes: 0 done, 1 usage or input, 2 nothing readable arrived,
// 3 the clipboard could not be taken.

#include <cstdio>

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kWaitMs = 20000;

int ReadPng(const QString& out)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        const QMimeData* data = clipboard->mimeData();
        if (data && data->hasFormat(QStringLiteral("image/png"))) {
            const QByteArray png = data->data(QStringLiteral("image/png"));
            const QImage image = QImage::fromData(png, "PNG");
            if (image.isNull() || !image.hasAlphaChannel()) return 2;
            for (const QString& format : data->formats()) std::printf("%s\n", qPrintable(format));
            QFile file(out);
            if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) return 1;
            return 0;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return 2;
}

int Offer(QMimeData* data)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    if (clipboard->mimeData() != data) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    // Held until the test closes our input, or gives up on us.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (std::fread(buffer, 1, 1, stdin) == 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(2); });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 1;
    const QString mode = args[1], value = args[2];
    if (mode == QStringLiteral("read-png")) return ReadPng(value);
    if (mode == QStringLiteral("offer-png")) {
        QFile file(value);
        if (!file.open(QIODevice::ReadOnly)) return 1;
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), file.readAll());
        return Offer(data);
    }
    if (mode == QStringLiteral("offer-urls")) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(value)});
        return Offer(data);
    }
    return 1;
}
