/*
 * Finds the template library, reads it and loads its entries. OpenWorkingFile resolves the program
 * and data folders, copies an installed library into the data folder when no working file exists
 * yet, and reads that file whole. LoadFrom looks up one entry by number or name, expands the path
 * macros in it and then loads its picture from file or renders a card. LoadTemplate and Enumerate
 * each open the file once and then call LoadFrom. `status_` keeps the outcome of the last attempt.
 */
#include "editing/templates/TemplateLibrary.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "editing/FrameImage.h"
#include "editing/templates/TemplateLibraryFile.h"
#include "editing/templates/TemplateRender.h"
#include "image/ImageType.h"
#include "processing/Resize.h"

namespace vex {
namespace fs = std::filesystem;

namespace {

// Both names are decoded from UTF-8 before the case-insensitive compare, so letters beyond ASCII
// also match regardless of case.
bool SameNameNoCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

// Libraries written on other systems separate folders with backslashes.
std::string SlashSeparators(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The whole working file, opened for reading only; nothing when it is not a
// regular file, cannot be read or is larger than any library.
std::optional<std::string> ReadLibraryText(const std::string& file)
{
    // The error_code overloads report failure instead of throwing, so a missing path or an
    // unreadable one returns nothing.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const uintmax_t size = fs::file_size(file, ec);
    // The size is checked before any byte is read, so an oversized file is never loaded into
    // memory.
    if (ec || size > kMaxTemplateFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a read error counts as failure; an empty file yields an empty string, not nothing.
    if (in.bad()) return std::nullopt;
    return text.str();
}

} // namespace

CTemplateLibrary::CTemplateLibrary() = default;

CTemplateLibrary::CTemplateLibrary(std::string programFolder, std::string dataFolder)
    : program_(std::move(programFolder)), data_(std::move(dataFolder)), explicitFolders_(true)
{
}

std::string CTemplateLibrary::ProgramFolder() const
{
    // Folders given to the constructor are used as they stand, even when empty.
    if (explicitFolders_) return program_;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    // Without a QCoreApplication the folder comes from the /proc/self/exe link; if that cannot be
    // read, the result is empty.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

std::string CTemplateLibrary::DataFolder() const
{
    std::string folder = data_;
    if (!explicitFolders_) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty()) return {};
        folder = base.toStdString() + "/Quorvane/Vexmira";
    }
    if (folder.empty()) return {};
    // The folders are made on every resolution; a failure shows later as a
    // working file that cannot be created.
    std::error_code ec;
    // Every resolution also creates the Template subfolder, because WorkingFile places the library
    // there.
    fs::create_directories(fs::path(folder) / "Template", ec);
    return folder;
}

std::string CTemplateLibrary::WorkingFile() const
{
    const std::string data = DataFolder();
    return data.empty() ? std::string() : data + "/Template/template.db";
}

std::vector<std::string> CTemplateLibrary::InstalledCandidates() const
{
    // A non-empty `candidates_` list replaces the search entirely.
    if (!candidates_.empty()) return candidates_;
    const std::string program = ProgramFolder();
    std::vector<std::string> out;
    if (!program.empty()) {
        // Candidates are tried in order, beside the program first. For example, /usr/bin gives
        // /usr/bin/Template/Template.db and then, once normalised,
        // /usr/share/vexmira/Template/Template.db.
        out.push_back(program + "/Template/Template.db");
        // Installed layout: <prefix>/bin and <prefix>/share/vexmira.
        out.push_back(fs::path(program + "/../share/vexmira/Template/Template.db").lexically_normal().string());
    }
#ifdef VEXMIRA_SOURCE_TEMPLATE_DIR
    // A program run from its build tree finds the default in the sources.
    if (!explicitFolders_) out.push_back(std::string(VEXMIRA_SOURCE_TEMPLATE_DIR) + "/Template.db");
#endif
    return out;
}

std::string CTemplateLibrary::FindInstalledFile() const
{
    std::error_code ec;
    for (const std::string& file : InstalledCandidates())
        if (fs::is_regular_file(file, ec)) return file;
    return {};
}

bool CTemplateLibrary::CopyInstalledFile(const std::string& workingFile) const
{
    const std::string source = FindInstalledFile();
    if (source.empty() || workingFile.empty()) return false;
    std::error_code ec;
    // This is only reached when the working file is missing; overwrite_existing still replaces one
    // that appears in between.
    fs::copy_file(source, workingFile, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // The user may edit the copy; an installed file is often read-only.
    fs::permissions(workingFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return true;
}

std::string CTemplateLibrary::ExpandPathMacros(const std::string& text) const
{
    // The order matters. "{template}/a.bmp" first becomes "{appdata}/Template/a.bmp" and then
    // "<data>/Template/a.bmp". "{atemplate}" becomes "{app}/Template", and "{app}" is only
    // replaced after that.
    std::string t = ReplaceAll(text, "{template}", "{appdata}/Template");
    t = ReplaceAll(std::move(t), "{appdata}", DataFolder());
    if (t.find("{atemplate}") != std::string::npos) {
        // The installed template folder: beside the program, or where the
        // installed library was found (<prefix>/share/vexmira/Template).
        std::string folder = "{app}/Template";
        const std::string installed = FindInstalledFile();
        // When the installed library is not in the Template folder beside the program, the folder
        // where it was found is used instead.
        if (!installed.empty() && fs::path(installed).parent_path() != fs::path(ProgramFolder()) / "Template")
            folder = fs::path(installed).parent_path().string();
        t = ReplaceAll(std::move(t), "{atemplate}", folder);
    }
    t = ReplaceAll(std::move(t), "{app}", ProgramFolder());
    return ReplaceAll(std::move(t), "{null}", "");
}

std::optional<TemplateLibraryFile> CTemplateLibrary::OpenWorkingFile()
{
    if (ProgramFolder().empty() || DataFolder().empty()) {
        status_ = TemplateStatus::NoFolders;
        return std::nullopt;
    }
    const std::string working = WorkingFile();
    std::error_code ec;
    // An existing working file is never refreshed from the installed one.
    if (!fs::exists(working, ec) && !CopyInstalledFile(working)) {
        status_ = TemplateStatus::AccessDenied;
        if (onMessage) onMessage(kTemplateAccessDeniedText, kTemplateAccessDeniedCaption);
        return std::nullopt;
    }
    // Read only: the program never writes the library, and a read-only copy
    // (or one on a read-only medium) still serves.
    std::optional<std::string> text = ReadLibraryText(working);
    if (!text) {
        status_ = TemplateStatus::CannotOpen;
        return std::nullopt;
    }
    return TemplateLibraryFile(*text);
}

bool CTemplateLibrary::LoadPicture(const TemplateInfo& entry, CFrameImage& picture) const
{
    // The type is derived from the original path and is used both to read the current copy and to
    // write it back.
    const std::string current = FieldText(entry.currentPath);
    const std::string original = FieldText(entry.originalPath);
    const uint32_t type = TypeFromName(original);
    CFrameImage loaded;
    bool ok = !current.empty() && loaded.Load(current.c_str(), type);
    if (!ok && !original.empty()) {
        // The original is read with its type left unknown. If that works, it is saved to the
        // current path; a failed save is ignored.
        ok = loaded.Load(original.c_str(), TypeUnknown);
        // The working copy exists next time.
        if (ok && !current.empty()) loaded.Save(current.c_str(), type);
    }
    if (!ok) return false;
    // The loaded picture is placed at the origin.
    loaded.UpdatePlacement(0, 0);
    picture = std::move(loaded);
    return true;
}

bool CTemplateLibrary::LoadFrom(const TemplateLibraryFile& library, TemplateInfo& description, CFrameImage* picture)
{
    const std::string wanted = FieldText(description.name);
    TemplateInfo entry;
    // A negative number means the search is by name, starting at entry 0. With entryNumber 3, the
    // number matches at n = 3 at once. With -1 and name "Arrow", the loop scans until an entry's
    // name or either of its paths equals "Arrow" ignoring case.
    for (int32_t n = std::max(0, description.entryNumber);; ++n) {
        if (!library.ReadEntry(n, entry)) {
            status_ = TemplateStatus::NotFound;
            return false;
        }
        if (description.entryNumber == n || SameNameNoCase(wanted, FieldText(entry.name)) ||
            SameNameNoCase(wanted, FieldText(entry.originalPath)) || SameNameNoCase(wanted, FieldText(entry.currentPath)))
            break;
        // This stops n before it would overflow.
        if (n == INT32_MAX) {
            status_ = TemplateStatus::NotFound;
            return false;
        }
    }
    // Only the two paths get their separators turned into slashes; the name is only expanded.
    StoreText(entry.currentPath, SlashSeparators(ExpandPathMacros(FieldText(entry.currentPath))));
    StoreText(entry.originalPath, SlashSeparators(ExpandPathMacros(FieldText(entry.originalPath))));
    StoreText(entry.name, ExpandPathMacros(FieldText(entry.name)));
    // The caller's description, including its number and name, is replaced by the found entry
    // before the picture is tried. A PictureFailed result therefore still leaves the entry in
    // place.
    description = entry;
    status_ = TemplateStatus::Loaded;
    if (!picture) return true;

    // An entry with either path set takes its picture from a file.
    if (entry.currentPath[0] != '\0' || entry.originalPath[0] != '\0') {
        if (!LoadPicture(entry, *picture)) {
            status_ = TemplateStatus::PictureFailed;
            return false;
        }
        return true;
    }
    // A fresh layer: its stored description differs from the entry, so the
    // card is drawn without forcing.
    CTemplateLayer layer;
    layer.picture = std::move(*picture);
    RenderTemplate(entry, layer, false);
    *picture = std::move(layer.picture);
    return true;
}

bool CTemplateLibrary::LoadTemplate(TemplateInfo& description, CFrameImage* picture)
{
    std::optional<TemplateLibraryFile> library = OpenWorkingFile();
    // Each call reads the library file again.
    return library && LoadFrom(*library, description, picture);
}

std::vector<TemplateEntry> CTemplateLibrary::Enumerate()
{
    std::vector<TemplateEntry> out;
    // One reading of the file serves every entry of the tool bar.
    std::optional<TemplateLibraryFile> library = OpenWorkingFile();
    if (!library) return out;
    // Entries are loaded by consecutive number, so the first one that fails, or a gap, ends the
    // list. Since each number is given, LoadFrom matches at that number at once.
    for (int32_t n = 0; n < kMaxTemplateEntries; ++n) {
        TemplateEntry e{ZeroedTemplateInfo(), CFrameImage()};
        e.description.entryNumber = n;
        if (!LoadFrom(*library, e.description, &e.picture)) break;
        out.push_back(std::move(e));
    }
    return out;
}

Raster MakeTemplateThumbnail(const Raster& picture)
{
    Raster thumb;
    // An invalid picture gives an empty raster, and so does a failed resize.
    if (!picture.IsValid()) return thumb;
    Raster source(picture);
    if (!Resize(source, kTemplateThumbWidth, kTemplateThumbHeight, ResizeMethod::NearestPixel, &thumb)) return Raster();
    return thumb;
}

} // namespace vex
