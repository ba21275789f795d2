// The fixed extension-to-type table, the rows of the association list and
// the text of our desktop entry.

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "image/ImageType.h"
#include "shell/Associations.h"

namespace vex {
namespace {

// A fixed table rather than the running system's MIME database, so what is
// offered and which rows go together does not depend on the machine. It
// agrees with the shared MIME database's globs; pgx has no type there.
struct ExtensionType {
    const char* extension;
    const char* mimeType;
};
constexpr ExtensionType kExtensionTypes[] = {
    {"bmp", "image/bmp"},
    {"dib", "image/bmp"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"ico", "image/vnd.microsoft.icon"},
    {"cur", "image/x-win-bitmap"},
    {"tiff", "image/tiff"},
    {"tif", "image/tiff"},
    {"tga", "image/x-tga"},
    {"pcx", "image/vnd.zbrush.pcx"},
    {"wbmp", "image/vnd.wap.wbmp"},
    {"emf", "image/emf"},
    {"wmf", "image/wmf"},
    {"jp2", "image/jp2"},
    {"j2k", "image/x-jp2-codestream"},
    {"j2c", "image/x-jp2-codestream"},
    {"jpc", "image/x-jp2-codestream"},
    {"pnm", "image/x-portable-anymap"},
    {"pgm", "image/x-portable-graymap"},
    {"ppm", "image/x-portable-pixmap"},
    {"ras", "image/x-cmu-raster"},
    {"ani", "application/x-navi-animation"},
};

QString HomeRelative(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the base directory rules and ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback));
}

// Exec= quoting of the desktop entry rules: quoted only when the path holds
// a reserved character, since simple readers take the first word as it is.
QString ExecArgument(QString program)
{
    program.replace(QLatin1Char('%'), QStringLiteral("%%"));
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool reserved = false;
    for (const QChar c : program) reserved |= kReserved.contains(c);
    if (!reserved) return program;
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The value itself is a string whose backslashes are escaped once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

AssociationPlaces DefaultAssociationPlaces()
{
    AssociationPlaces places;
    places.configHome = HomeRelative("XDG_CONFIG_HOME", ".config");
    places.dataHome = HomeRelative("XDG_DATA_HOME", ".local/share");
    places.program = QCoreApplication::applicationFilePath();
    return places;
}

QString MimeTypeOfExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    for (const ExtensionType& row : kExtensionTypes)
        if (lower == QLatin1String(row.extension)) return QString::fromLatin1(row.mimeType);
    return QString();
}

std::vector<AssociationRow> OfferedRows()
{
    std::vector<AssociationRow> rows;
    for (uint32_t type = 1; type <= kLastImageType; ++type) {
        for (int k = 0;; ++k) {
            const std::string ext = TypeExtension(type, k);
            if (ext.empty()) break;
            AssociationRow row;
            row.type = type;
            row.description = QString::fromStdString(TypeDescription(type));
            row.extension = QString::fromStdString(ext);
            row.mimeType = MimeTypeOfExtension(row.extension);
            if (!row.mimeType.isEmpty()) rows.push_back(std::move(row));
        }
    }
    return rows;
}

QString DesktopEntryText(const QString& program)
{
    QStringList types;
    for (const ExtensionType& row : kExtensionTypes) {
        const QString type = QString::fromLatin1(row.mimeType);
        if (!types.contains(type)) types << type;
    }
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Vexmira\n");
    text += QStringLiteral("GenericName=Image Editor\n");
    text += QStringLiteral("Comment=Vexmira Image processor\n");
    text += QStringLiteral("Exec=%1 %f\n").arg(ExecArgument(program));
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("Categories=Graphics;2DGraphics;RasterGraphics;\n");
    text += QStringLiteral("MimeType=%1;\n").arg(types.join(QLatin1Char(';')));
    return text;
}

} // namespace vex
