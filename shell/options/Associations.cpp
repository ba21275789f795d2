#include "shell/options/Associations.h"

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Settings.h"
#include "shell/options/MimeAppsList.h"

namespace vex {
namespace {

QString Ours() { return QString::fromLatin1(kDesktopEntryName); }
QString ListPath(const AssociationPlaces& p) { return p.configHome + QStringLiteral("/mimeapps.list"); }
QString EntryPath(const AssociationPlaces& p)
{
    return p.dataHome + QStringLiteral("/applications/") + QString::fromLatin1(kDesktopEntryName);
}

AssociationResult Failure(const QString& error)
{
    AssociationResult r;
    r.ok = false;
    r.error = error;
    return r;
}

bool OwnedIn(const MimeAppsList& list, const QString& mimeType)
{
    return list.DefaultHandlers(mimeType).value(0) == Ours();
}

// The user's own openers of a type, by its name or an alias, without ours.
QStringList UserOpener(const MimeAppsList& list, const QString& mimeType)
{
    for (const QString& name : MimeNames(mimeType)) {
        QStringList handlers = list.DefaultHandlers(name);
        handlers.removeAll(Ours());
        if (!handlers.isEmpty()) return handlers;
    }
    return {};
}

// The opener the system's lists give a type when the user chose none, the
// way desktop tools look it up: the lists of defaults of the system's
// configuration, then those beside the installed entries, then the
// defaults and caches of the installed entries. Ours never counts.
QString SystemOpener(const AssociationPlaces& places, const QString& mimeType)
{
    QStringList lists;
    for (const QString& dir : places.configDirs) lists << dir + QStringLiteral("/mimeapps.list");
    const QStringList dataDirs = QStringList{places.dataHome} + places.dataDirs;
    for (const QString& dir : dataDirs) lists << dir + QStringLiteral("/applications/mimeapps.list");
    struct Source {
        QString path;
        QString group;
    };
    std::vector<Source> sources;
    for (const QString& path : lists) sources.push_back({path, QStringLiteral("[Default Applications]")});
    for (const QString& dir : dataDirs) {
        sources.push_back({dir + QStringLiteral("/applications/defaults.list"), QStringLiteral("[Default Applications]")});
        sources.push_back({dir + QStringLiteral("/applications/mimeinfo.cache"), QStringLiteral("[MIME Cache]")});
    }
    for (const Source& source : sources) {
        if (!QFileInfo(source.path).isFile()) continue;
        QString error;
        const std::optional<MimeAppsList> list = MimeAppsList::Load(source.path, error);
        if (!list) continue;
        for (const QString& name : MimeNames(mimeType)) {
            QStringList handlers = list->GroupHandlers(source.group, name);
            handlers.removeAll(Ours());
            if (!handlers.isEmpty()) return JoinHandlers({handlers.first()});
        }
    }
    return {};
}

// Gives every name of a type that opens with us back to `backup`, or takes
// our entry off it when there is none; names another program has since
// been given keep it.
void GiveBack(MimeAppsList& list, const QString& mimeType, const QStringList& backup)
{
    for (const QString& name : MimeNames(mimeType)) {
        if (!OwnedIn(list, name)) continue;
        if (backup.isEmpty()) list.RemoveFromDefault(name, Ours());
        else list.SetDefault(name, backup);
    }
}

// Whether some name of a type does not open with us yet.
bool AliasesMissing(const MimeAppsList& list, const QString& mimeType)
{
    const QStringList names = MimeNames(mimeType);
    return std::any_of(names.begin(), names.end(), [&list](const QString& n) { return !OwnedIn(list, n); });
}

std::string BackupName(const QString& extension) { return "." + extension.toStdString(); }

// The openers a stored backup names, without our own entry.
QStringList BackupHandlers(const QString& backup)
{
    QStringList handlers;
    for (const QString& part : backup.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty() && entry.compare(Ours(), Qt::CaseInsensitive) != 0) handlers << entry;
    }
    return handlers;
}

// The first usable backup among the extensions of `mimeType`.
QStringList StoredBackup(const QString& mimeType)
{
    for (const AssociationRow& row : OfferedRows()) {
        if (row.mimeType != mimeType) continue;
        std::string text;
        if (!GetSettingString(kSectionAssociations, BackupName(row.extension), text)) continue;
        const QStringList handlers = BackupHandlers(QString::fromStdString(text));
        if (!handlers.isEmpty()) return handlers;
    }
    return {};
}

// Backup values written so far, with what they held before, so a failure
// later on can put them back.
class BackupWriter {
public:
    // `value` nothing removes the backup (the type had no opener of its own).
    bool Write(const std::string& name, const std::optional<std::string>& value)
    {
        std::string before;
        const bool had = GetSettingString(kSectionAssociations, name, before);
        done_.push_back({name, had ? std::optional<std::string>(before) : std::nullopt});
        if (value) return SetSettingString(kSectionAssociations, name, *value);
        return !had || RegDeleteValue(std::string(kAppKey) + kSectionAssociations, name);
    }
    void Undo()
    {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            if (it->second) SetSettingString(kSectionAssociations, it->first, *it->second);
            else RegDeleteValue(std::string(kAppKey) + kSectionAssociations, it->first);
        }
        done_.clear();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> done_;
};

bool WriteDesktopEntry(const AssociationPlaces& places, QString& error)
{
    const QString path = EntryPath(places);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    const QByteArray bytes = DesktopEntryText(places.program).toUtf8();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
    error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    return false;
}

// Per type: whether it opens with us now and what the ticks of its rows say.
struct TypeChoice {
    QString mimeType;
    bool owned = false;
    bool mentioned = false;
    bool anyTicked = false;
    bool allTicked = true;
    // A change on any row decides: an owned type goes when one of its rows is
    // unticked, another type is taken when one of its rows is ticked.
    bool Wanted() const { return owned ? allTicked : anyTicked; }
};

std::vector<TypeChoice> Choices(const MimeAppsList& list, const std::vector<AssociationTick>& ticks)
{
    std::vector<TypeChoice> choices;
    for (const AssociationRow& row : OfferedRows()) {
        auto it = std::find_if(choices.begin(), choices.end(),
                               [&](const TypeChoice& c) { return c.mimeType == row.mimeType; });
        if (it == choices.end()) {
            choices.push_back({row.mimeType, OwnedIn(list, row.mimeType)});
            it = choices.end() - 1;
        }
        for (const AssociationTick& tick : ticks) {
            if (tick.extension.compare(row.extension, Qt::CaseInsensitive) != 0) continue;
            it->mentioned = true;
            it->anyTicked |= tick.ticked;
            it->allTicked &= tick.ticked;
        }
    }
    return choices;
}

} // namespace

bool IsOwnedType(const AssociationPlaces& places, const QString& mimeType)
{
    QString error;
    const std::optional<MimeAppsList> list = MimeAppsList::Load(ListPath(places), error);
    return list && OwnedIn(*list, mimeType);
}

bool IsOwnedExtension(const AssociationPlaces& places, const QString& extension)
{
    const QString type = MimeTypeOfExtension(extension);
    return !type.isEmpty() && IsOwnedType(places, type);
}

std::vector<AssociationRow> AssociationRows(const AssociationPlaces& places)
{
    QString error;
    const std::optional<MimeAppsList> list = MimeAppsList::Load(ListPath(places), error);
    std::vector<AssociationRow> rows = OfferedRows();
    for (AssociationRow& row : rows) {
        std::string backup;
        if (GetSettingString(kSectionAssociations, BackupName(row.extension), backup))
            row.backup = QString::fromStdString(backup);
        row.owned = list && OwnedIn(*list, row.mimeType);
        if (!row.backup.isEmpty()) {
            row.original = row.backup;
        } else {
            const QStringList user = list ? UserOpener(*list, row.mimeType) : QStringList();
            row.original = user.isEmpty() ? SystemOpener(places, row.mimeType) : JoinHandlers(user);
        }
    }
    return rows;
}

AssociationResult ApplyAssociations(const AssociationPlaces& places, const std::vector<AssociationTick>& ticks)
{
    QString error;
    std::optional<MimeAppsList> list = MimeAppsList::Load(ListPath(places), error);
    if (!list) return Failure(error);
    std::vector<std::pair<std::string, std::optional<std::string>>> backups;
    bool takesOver = false;
    bool changes = false;
    for (const TypeChoice& choice : Choices(*list, ticks)) {
        if (!choice.mentioned) continue;
        if (choice.Wanted() && choice.owned) {
            // Taken before under its main name only: the aliases follow.
            if (!AliasesMissing(*list, choice.mimeType)) continue;
            changes = takesOver = true;
            for (const QString& name : MimeNames(choice.mimeType)) list->SetDefault(name, {Ours()});
            continue;
        }
        if (choice.Wanted() == choice.owned) continue;
        changes = true;
        if (choice.Wanted()) {
            takesOver = true;
            const QStringList before = BackupHandlers(JoinHandlers(UserOpener(*list, choice.mimeType)));
            const std::optional<std::string> backup =
                before.isEmpty() ? std::nullopt : std::optional(JoinHandlers(before).toStdString());
            for (const AssociationRow& row : OfferedRows())
                if (row.mimeType == choice.mimeType) backups.emplace_back(BackupName(row.extension), backup);
            // Every name of the type, as a desktop may look it up by any.
            for (const QString& name : MimeNames(choice.mimeType)) list->SetDefault(name, {Ours()});
        } else {
            // The backup stays, as the list shows it, in case the type is taken again.
            GiveBack(*list, choice.mimeType, StoredBackup(choice.mimeType));
        }
    }
    AssociationResult result;
    if (!changes) return result;

    // Staged first: a list we cannot write changes nothing at all.
    QSaveFile out;
    if (!list->Stage(out, error)) return Failure(error);
    BackupWriter writer;
    for (const auto& [name, value] : backups) {
        if (!writer.Write(name, value)) {
            writer.Undo();
            return Failure(QStringLiteral("The previous opener of %1 could not be recorded, so no type was "
                                          "taken over.")
                               .arg(QString::fromStdString(name)));
        }
    }
    // Our entry exists before any default names it.
    if (takesOver && !WriteDesktopEntry(places, error)) {
        writer.Undo();
        return Failure(error);
    }
    if (!out.commit()) {
        writer.Undo();
        return Failure(QStringLiteral("%1 cannot be written: %2").arg(ListPath(places), out.errorString()));
    }
    result.changed = true;
    return result;
}

AssociationResult RestoreAssociations(const AssociationPlaces& places)
{
    QString error;
    std::optional<MimeAppsList> list = MimeAppsList::Load(ListPath(places), error);
    if (!list) return Failure(error);
    QStringList done;
    for (const AssociationRow& row : OfferedRows()) {
        if (done.contains(row.mimeType)) continue;
        const QStringList names = MimeNames(row.mimeType);
        if (std::none_of(names.begin(), names.end(), [&list](const QString& n) { return OwnedIn(*list, n); }))
            continue;
        done << row.mimeType;
        GiveBack(*list, row.mimeType, StoredBackup(row.mimeType));
    }
    AssociationResult result;
    if (!done.isEmpty()) {
        QSaveFile out;
        if (!list->Stage(out, error)) return Failure(error);
        if (!out.commit())
            return Failure(QStringLiteral("%1 cannot be written: %2").arg(ListPath(places), out.errorString()));
        result.changed = true;
    }
    // With nothing naming it any more, our entry would only make desktop
    // tools fall back to us for the types it lists.
    if (!list->NamesEntry(Ours()) && QFileInfo::exists(EntryPath(places))) {
        if (!QFile::remove(EntryPath(places)))
            return Failure(QStringLiteral("%1 cannot be removed").arg(EntryPath(places)));
        result.changed = true;
    }
    return result;
}

bool RestoreAssociations() { return RestoreAssociations(DefaultAssociationPlaces()).ok; }

} // namespace vex
