#pragma once
// The user's mimeapps.list, edited line by line: only the lines of the types
// we change are touched, every other line (comments, other groups, other
// types, blank lines) is written back as it was read. Written through a
// temporary file beside it and a rename, so a reader never sees half a file.

#include <optional>

#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace vex {

class MimeAppsList {
public:
    // Reads `path`; a missing file is an empty list. Nothing (and `error`
    // set) when the file exists but cannot be read or is implausibly large.
    static std::optional<MimeAppsList> Load(const QString& path, QString& error);

    // The desktop entries named for `mimeType` under [Default Applications],
    // in order (the first matching line counts, as desktop readers take it).
    QStringList DefaultHandlers(const QString& mimeType) const;
    // The entries of the first `mimeType` line under `group` (such as
    // "[MIME Cache]" in a desktop's cache of its entries' types).
    QStringList GroupHandlers(const QString& group, const QString& mimeType) const;
    // Makes `handlers` the default of `mimeType`: the first matching line is
    // rewritten, or one line is added to the group (the group is added at
    // the end when the file has none).
    void SetDefault(const QString& mimeType, const QStringList& handlers);
    // Removes `entry` from every default line of `mimeType`; a line left
    // without any entry goes.
    void RemoveFromDefault(const QString& mimeType, const QString& entry);

    // Whether any key line of any group names `entry`.
    bool NamesEntry(const QString& entry) const;

    QString Text() const;
    // The whole text in a temporary file beside the list, not yet in place:
    // false (and `error` set) when the folder is not writable. Commit() of
    // `out` puts it in place.
    bool Stage(QSaveFile& out, QString& error) const;

private:
    struct Match {
        int line;
        QStringList handlers;
    };
    // Every [Default Applications] line of `mimeType`, in file order.
    QList<Match> DefaultLines(const QString& mimeType) const;

    QString path_;
    QStringList lines_;
};

// "a.desktop;b.desktop;" as the lists are written.
QString JoinHandlers(const QStringList& handlers);

} // namespace vex
