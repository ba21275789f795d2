#include "shell/Artwork.h"

#include <QPainter>
#include <QPainterPath>

#include "resources/CommandIcons.h"

// The icon set is compiled into the application library; a static library
// names its resources once before their first use (outside any namespace).
static void RegisterIconResources() { Q_INIT_RESOURCE(icons); }

namespace vex {
namespace {

constexpr int kButtonW = 16;
constexpr int kButtonH = 15;

QPixmap Blank()
{
    QPixmap pixmap(kButtonW, kButtonH);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon CommandIcon(int id)
{
    static const bool registered = [] {
        RegisterIconResources();
        return true;
    }();
    (void)registered;
    const CommandIconInfo* info = FindCommandIcon(id);
    if (!info) return QIcon();
    // QIcon picks the SVG engine by the suffix, so the picture is drawn at
    // every size and device pixel ratio it is asked for.
    QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(info->file)));
    if (!info->themeName) return own;
    return QIcon::fromTheme(QLatin1String(info->themeName), own);
}

QIcon ProgramIcon()
{
    // The installed application icon when the desktop has it.
    const QIcon installed = QIcon::fromTheme(QStringLiteral("vexmira"));
    if (!installed.isNull()) return installed;
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(52, 101, 164));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1.2));
        p.drawPolygon(QPolygonF({QPointF(9, 5), QPointF(9, 25), QPointF(14, 20), QPointF(18, 28), QPointF(21, 26),
                                 QPointF(17, 19), QPointF(24, 19)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap BulletPicture()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 101, 164));
    p.drawEllipse(QRectF(4, 3.5, 8, 8));
    return pixmap;
}

} // namespace vex
