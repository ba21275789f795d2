#pragma once
// Making the program the desktop's opener of image types and giving them
// back. A desktop chooses openers per MIME type, so extensions that share a
// type (jpg and jpeg, tif and tiff, bmp and dib) are taken over and given
// back together, and an extension without a type of its own is not offered.
// Our desktop entry `vexmira.desktop` lives in $XDG_DATA_HOME/applications;
// the defaults are lines of $XDG_CONFIG_HOME/mimeapps.list, written for a
// type and every alias a desktop may look it up by; the opener a type had
// before is kept in "Config\Associations" under each ".ext" name.

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace vex {

// The name of our desktop entry, as mimeapps.list names it.
inline constexpr const char* kDesktopEntryName = "vexmira.desktop";

// Where the association files are and which program the entry starts.
struct AssociationPlaces {
    QString configHome; // holds mimeapps.list
    QString dataHome;   // holds applications/vexmira.desktop
    QString program;    // absolute path of the program to start
    // The system's lists, which decide a type the user chose nothing for.
    QStringList configDirs;
    QStringList dataDirs;
};
// From $XDG_CONFIG_HOME, $XDG_DATA_HOME (their defaults under $HOME when
// unset or relative), $XDG_CONFIG_DIRS, $XDG_DATA_DIRS and the running program.
AssociationPlaces DefaultAssociationPlaces();

// The MIME type a desktop gives files with `extension` (no dot, any case),
// from a fixed table that agrees with the shared MIME database; empty when
// the extension has no type of its own.
QString MimeTypeOfExtension(const QString& extension);
// The other names the shared MIME database gives `mimeType` (its aliases),
// from a fixed table; empty when it has none.
QStringList MimeAliases(const QString& mimeType);
// The type and its aliases.
QStringList MimeNames(const QString& mimeType);

// One row of the association list.
struct AssociationRow {
    uint32_t type = 0;   // image type id
    QString description; // the type's description
    QString extension;   // without the dot
    QString mimeType;
    QString backup; // the opener the type had before we took it; empty when none
    // The opener the type goes back to without us: the backup, else the
    // system's default; empty when neither names one.
    QString original;
    bool owned = false;
};
// Every offered extension, for type ids 1 to 17 and their extensions in
// order, without backup and ownership.
std::vector<AssociationRow> OfferedRows();
// Every offered extension, for type ids 1 to 17 and their extensions in
// order, with its backup and whether its type opens with us now.
std::vector<AssociationRow> AssociationRows(const AssociationPlaces& places);

// True when the user's default opener of `mimeType` is our entry.
bool IsOwnedType(const AssociationPlaces& places, const QString& mimeType);
bool IsOwnedExtension(const AssociationPlaces& places, const QString& extension);

struct AssociationResult {
    bool ok = true;
    bool changed = false;
    QString error; // what went wrong, for the user, when !ok
};

// What the user ticked; extensions not listed keep their state.
struct AssociationTick {
    QString extension;
    bool ticked = false;
};

// Takes over the types of ticked rows that are not ours and gives back the
// types of unticked rows that are. A change on any row of a type decides for
// the type. Our entry is written before any default names it; the backups
// are recorded before the list changes; on any failure nothing changes.
AssociationResult ApplyAssociations(const AssociationPlaces& places, const std::vector<AssociationTick>& ticks);

// The uninstall action: every type that still opens with us goes back to
// its backup, or loses our entry when it has none. Types the user has since
// given to another program are left alone. When the list then names our
// entry nowhere, our desktop entry goes too.
AssociationResult RestoreAssociations(const AssociationPlaces& places);
// The same with the default places; false when some type could not be
// restored.
bool RestoreAssociations();

// The text of our desktop entry for `program`, offering every type of the
// table.
QString DesktopEntryText(const QString& program);

} // namespace vex
