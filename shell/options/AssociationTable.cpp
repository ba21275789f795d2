// The extension-to-type lookup, the rows of the association list and the
// text of our desktop entry, all from the format rows.

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "image/FormatTable.h"
#include "shell/options/Associations.h"

namespace vex {
namespace {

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

// A list variable of the base directory rules: absolute entries only, the
// fallback when none is left.
QStringList DirList(const char* variable, const char* fallback)
{
    QStringList dirs;
    for (const QString& part : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(part)) dirs << QDir::cleanPath(part);
    if (dirs.isEmpty())
        for (const QString& part : QString::fromLatin1(fallback).split(QLatin1Char(':'))) dirs << part;
    return dirs;
}

// The other names of the offered types in the shared MIME database's
// aliases: a desktop looks an opener up by the name a file manager or
// browser hands it, which may be any of them.
struct MimeAlias {
    const char* alias;
    const char* type;
};
constexpr MimeAlias kMimeAliases[] = {
    {"image/x-bmp", "image/bmp"},
    {"image/x-MS-bmp", "image/bmp"},
    {"image/pjpeg", "image/jpeg"},
    {"image/x-icon", "image/vnd.microsoft.icon"},
    {"image/x-ico", "image/vnd.microsoft.icon"},
    {"image/ico", "image/vnd.microsoft.icon"},
    {"image/icon", "image/vnd.microsoft.icon"},
    {"image/x-targa", "image/x-tga"},
    {"image/targa", "image/x-tga"},
    {"image/tga", "image/x-tga"},
    {"image/x-icb", "image/x-tga"},
    {"image/x-pcx", "image/vnd.zbrush.pcx"},
    {"image/x-wmf", "image/wmf"},
    {"image/x-win-metafile", "image/wmf"},
    {"image/x-emf", "image/emf"},
    {"image/jpeg2000", "image/jp2"},
    {"image/jpeg2000-image", "image/jp2"},
    {"image/x-jpeg2000-image", "image/jp2"},
};

} // namespace

QStringList MimeAliases(const QString& mimeType)
{
    QStringList aliases;
    for (const MimeAlias& a : kMimeAliases)
        if (mimeType == QLatin1String(a.type)) aliases << QString::fromLatin1(a.alias);
    return aliases;
}

QStringList MimeNames(const QString& mimeType) { return QStringList{mimeType} + MimeAliases(mimeType); }

AssociationPlaces DefaultAssociationPlaces()
{
    AssociationPlaces places;
    places.configHome = HomeRelative("XDG_CONFIG_HOME", ".config");
    places.dataHome = HomeRelative("XDG_DATA_HOME", ".local/share");
    places.program = QCoreApplication::applicationFilePath();
    places.configDirs = DirList("XDG_CONFIG_DIRS", "/etc/xdg");
    places.dataDirs = DirList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    return places;
}

// The format rows rather than the running system's MIME database, so what
// is offered and which rows go together does not depend on the machine. They
// agree with the shared MIME database's globs; pgx has no type there.
QString MimeTypeOfExtension(const QString& extension)
{
    const std::string lower = extension.toLower().toStdString();
    for (const FormatRow& row : kFormatRows)
        for (const FormatExtension& e : row.extensions)
            if (!e.name.empty() && e.name == lower)
                return QString::fromLatin1(e.associatedAs.data(), qsizetype(e.associatedAs.size()));
    return QString();
}

std::vector<AssociationRow> OfferedRows()
{
    std::vector<AssociationRow> rows;
    for (const FormatRow& format : kFormatRows) {
        for (const FormatExtension& e : format.extensions) {
            if (e.name.empty() || e.associatedAs.empty()) continue;
            AssociationRow row;
            row.type = format.type;
            row.description = QString::fromLatin1(format.name.data(), qsizetype(format.name.size()));
            row.extension = QString::fromLatin1(e.name.data(), qsizetype(e.name.size()));
            row.mimeType = QString::fromLatin1(e.associatedAs.data(), qsizetype(e.associatedAs.size()));
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

QString DesktopEntryText(const QString& program)
{
    QStringList types;
    for (const AssociationRow& row : OfferedRows())
        for (const QString& name : MimeNames(row.mimeType))
            if (!types.contains(name)) types << name;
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
