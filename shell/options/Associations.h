#pragma once
// Making the program the desktop's opener of image types and giving them
// back. A desktop chooses openers per MIME type, so extensions that share a
// type (jpg and jpeg, tif and tiff, bmp and dib) are taken over and given
// back together, and an extension without a type of its own is not offered.
// Our desktop entry `vexmira.desktop` lives in $XDG_DATA_HOME/applications;
// the defaults are lines of $XDG_CONFIG_HOME/mimeapps.list; the opener a type
// had before is kept in "Config\Associations" under each ".ext" name.

#include <cstdint>
#include <vector>

#include <QString>

namespace vex {

// The name of our desktop entry, as mimeapps.list names it.
inline constexpr const char* kDesktopEntryName = "vexmira.desktop";

// Where the association files are and which program the entry starts.
struct AssociationPlaces {
    QString configHome; // holds mimeapps.list
    QString dataHome;   // holds applications/vexmira.desktop
    QString program;    // absolute path of the program to start
};
// From $XDG_CONFIG_HOME and $XDG_DATA_HOME (their defaults under $HOME when
// unset or relative) and the running program.
AssociationPlaces DefaultAssociationPlaces();

// The MIME type a desktop gives files with `extension` (no dot, any case),
// from a fixed table that agrees with the shared MIME database; empty when
// the extension has no type of its own.
QString MimeTypeOfExtension(const QString& extension);

// One row of the association list.
struct AssociationRow {
    uint32_t type = 0;   // image type id
    QString description; // the type's description
    QString extension;   // without the dot
    QString mimeType;
    QString backup; // the opener the type had before we took it; empty when none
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
// given to another program are left alone.
AssociationResult RestoreAssociations(const AssociationPlaces& places);
// The same with the default places; false when some type could not be
// restored.
bool RestoreAssociations();

// The text of our desktop entry for `program`, offering every type of the
// table.
QString DesktopEntryText(const QString& program);

} // namespace vex
