/*
 * Keeps a list of default applications as its raw lines, looks up a type's handlers in a group,
 * edits key lines of the "[Default Applications]" group in place and writes the whole text back
 * through a QSaveFile. Load comes first, since it records the path that Stage later writes to.
 * Edits change or insert only the lines of the type concerned, so comments, blank lines and other
 * groups stay as they were. Stage writes but does not commit; the caller commits or drops the
 * QSaveFile.
 */
#include "shell/options/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vex {
namespace {

constexpr const char* kDefaultGroup = "[Default Applications]";
// A list of defaults is a few kilobytes; anything this big is not one.
constexpr qint64 kMaxListBytes = 4 * 1024 * 1024;

// A group header is any line whose trimmed form starts with "["; the closing bracket is not
// checked.
bool IsGroupLine(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }

// "type=a;b;" split into its key and entries; nothing for comments and
// lines without "=".
bool SplitKeyLine(const QString& line, QString& key, QStringList& handlers)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) return false;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // eq <= 0 rejects both a line without "=" (-1) and one starting with "=" (an empty key).
    if (eq <= 0) return false;
    key = trimmed.left(eq).trimmed();
    handlers.clear();
    // Empty entries are skipped, so "a;;b;" gives a and b, while "type=" is still a key line with
    // no handlers.
    for (const QString& part : trimmed.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty()) handlers << entry;
    }
    return true;
}

QString KeyLine(const QString& mimeType, const QStringList& handlers)
{
    // JoinHandlers ends every entry with ";", so {"x.desktop"} gives "image/png=x.desktop;" and an
    // empty list gives "image/png=".
    return mimeType + QLatin1Char('=') + JoinHandlers(handlers);
}

} // namespace

QString JoinHandlers(const QStringList& handlers)
{
    QString text;
    for (const QString& h : handlers) text += h + QLatin1Char(';');
    return text;
}

std::optional<MimeAppsList> MimeAppsList::Load(const QString& path, QString& error)
{
    MimeAppsList list;
    list.path_ = path;
    const QFileInfo info(path);
    // A missing file is no error: the list is empty and Stage would create the file at path_.
    if (!info.exists()) return list;
    if (info.size() > kMaxListBytes) {
        error = QStringLiteral("%1 is too large to be a list of default applications.").arg(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // One byte past the limit is read, so a file that grew after the size check is still refused.
    const QByteArray bytes = file.read(kMaxListBytes + 1);
    if (bytes.size() > kMaxListBytes) {
        error = QStringLiteral("%1 is too large to be a list of default applications.").arg(path);
        return std::nullopt;
    }
    QString text = QString::fromUtf8(bytes);
    // The list is written back ending with a newline whether it had one or not.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // Empty text leaves no lines rather than one empty line, so Text stays empty too.
    if (!text.isEmpty()) list.lines_ = text.split(QLatin1Char('\n'));
    return list;
}

QList<MimeAppsList::Match> MimeAppsList::DefaultLines(const QString& mimeType) const
{
    QList<Match> found;
    bool inDefault = false;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        if (IsGroupLine(line)) {
            // The trimmed header must match exactly, so "[default applications]" counts as another
            // group; matching lines of every default group are collected with their indexes.
            inDefault = line.trimmed() == QLatin1String(kDefaultGroup);
            continue;
        }
        QString key;
        QStringList handlers;
        if (inDefault && SplitKeyLine(line, key, handlers) && key == mimeType) found.append({i, handlers});
    }
    return found;
}

QStringList MimeAppsList::DefaultHandlers(const QString& mimeType) const
{
    const QList<Match> found = DefaultLines(mimeType);
    // Only the first matching line counts; later duplicates are ignored.
    return found.isEmpty() ? QStringList() : found.first().handlers;
}

QStringList MimeAppsList::GroupHandlers(const QString& group, const QString& mimeType) const
{
    bool inGroup = false;
    for (const QString& line : lines_) {
        if (IsGroupLine(line)) {
            // The first match in any group with this header wins.
            inGroup = line.trimmed() == group;
            continue;
        }
        QString key;
        QStringList handlers;
        if (inGroup && SplitKeyLine(line, key, handlers) && key == mimeType) return handlers;
    }
    return {};
}

void MimeAppsList::SetDefault(const QString& mimeType, const QStringList& handlers)
{
    const QList<Match> found = DefaultLines(mimeType);
    if (!found.isEmpty()) {
        // Only the first matching line is rewritten; duplicates below it stay.
        lines_[found.first().line] = KeyLine(mimeType, handlers);
        return;
    }
    // After the last key line of the first default group, so blank lines
    // that separate it from the next group stay where they are.
    int group = -1;
    for (int i = 0; i < lines_.size() && group < 0; ++i)
        if (lines_[i].trimmed() == QLatin1String(kDefaultGroup)) group = i;
    if (group < 0) {
        // A blank line is added to separate the new group from a last line that is not blank.
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
        lines_ << QString::fromLatin1(kDefaultGroup) << KeyLine(mimeType, handlers);
        return;
    }
    int insertAt = group + 1;
    // Example: header at 3, keys at 4 and 5, a blank at 6, the next group at 7: insertAt becomes
    // 6, so the blank line stays before the next group. A group with no keys gets the line right
    // under its header.
    for (int i = group + 1; i < lines_.size() && !IsGroupLine(lines_[i]); ++i)
        if (!lines_[i].trimmed().isEmpty()) insertAt = i + 1;
    lines_.insert(insertAt, KeyLine(mimeType, handlers));
}

void MimeAppsList::RemoveFromDefault(const QString& mimeType, const QString& entry)
{
    const QList<Match> found = DefaultLines(mimeType);
    // From the end, so earlier line numbers stay valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (!it->handlers.contains(entry)) continue;
        QStringList rest = it->handlers;
        rest.removeAll(entry);
        // A line left with no handlers is removed rather than kept as "type=".
        if (rest.isEmpty()) lines_.removeAt(it->line);
        else lines_[it->line] = KeyLine(mimeType, rest);
    }
}

bool MimeAppsList::NamesEntry(const QString& entry) const
{
    for (const QString& line : lines_) {
        QString key;
        QStringList handlers;
        // Every group counts here, not only the default groups.
        if (!IsGroupLine(line) && SplitKeyLine(line, key, handlers) && handlers.contains(entry)) return true;
    }
    return false;
}

QString MimeAppsList::Text() const
{
    // An empty list is written as an empty file.
    if (lines_.isEmpty()) return QString();
    return lines_.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool MimeAppsList::Stage(QSaveFile& out, QString& error) const
{
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    out.setFileName(path_);
    // Never fall back to writing over the list in place: a failure part way
    // would leave the desktop with half a list.
    out.setDirectWriteFallback(false);
    const QByteArray bytes = Text().toUtf8();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        error = QStringLiteral("%1 cannot be written: %2").arg(path_, out.errorString());
        // Cancelling drops the temporary file, so the list on disk is left unchanged.
        out.cancelWriting();
        return false;
    }
    return true;
}

} // namespace vex
