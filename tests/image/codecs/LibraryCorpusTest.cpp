// The JPEG, TIFF, JPEG-2000, PNM and Sun raster sample sets as data: every
// file's expected outcome (decodes, with its size, depth, frame count and a
// checksum of its pixel block; or fails, with the message) is listed in
// tests/data/<set>_corpus.tsv. Set VEXMIRA_REGENERATE_CORPUS=1 to rewrite the
// lists after a deliberate change, and review the diff.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "image/Raster.h"
#include "image/TestHelpers.h"
#include "tests/Corpus.h"

namespace vex {
namespace {

namespace fs = std::filesystem;

// folder is a directory under the corpus root; list is a file name under VEXMIRA_TEST_DATA_DIR
// that holds that folder's expected lines.
struct CorpusSet {
    const char* folder;
    const char* list;
};

// Gives "fail", a tab and the reader's message, or "ok" with tab-separated fields: size, depth
// (with "+a" when there is alpha), frame count and a 64-bit FNV-1a hash. For example, an 8x4 8-bit
// image without alpha gives "ok\t8x4\t8\t1\t" followed by 16 hex digits.
std::string Outcome(const fs::path& file)
{
    Raster img;
    const std::string name = file.filename().string();
    const uint32_t type = TypeFromName(name);
    img.SetType(type);
    if (!img.Load(file.string().c_str(), type)) return std::string("fail\t") + img.GetLastError();
    uint64_t hash = 0xcbf29ce484222325ull;
    // The hash covers every byte of the pixel block, then width*height alpha bytes when alpha is
    // present, so a change in either shows up in the line.
    for (uint64_t i = 0; i < img.GetSize(); ++i) hash = (hash ^ img.GetDIB()[i]) * 0x100000001b3ull;
    if (img.AlphaIsValid())
        for (uint64_t i = 0; i < uint64_t{img.GetWidth()} * img.GetHeight(); ++i)
            hash = (hash ^ img.AlphaGetPointer()[i]) * 0x100000001b3ull;
    char line[160];
    std::snprintf(line, sizeof line, "ok\t%ux%u\t%u%s\t%d\t%016llx", img.GetWidth(), img.GetHeight(),
                  unsigned{img.GetBpp()}, img.AlphaIsValid() ? "+a" : "", img.GetNumFrames(),
                  static_cast<unsigned long long>(hash));
    return line;
}

std::vector<fs::path> CorpusFiles(const fs::path& root)
{
    // Files with these extensions are skipped. The empty entry also drops files that have no
    // extension.
    static const char* const kNotSamples[] = {".png", ".html", ".txt", ".md", ".json", ".py", ""};
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (std::find_if(std::begin(kNotSamples), std::end(kNotSamples),
                         [&](const char* x) { return ext == x; }) != std::end(kNotSamples))
            continue;
        files.push_back(e.path());
    }
    // Sorting makes the list order independent of the order in which the directory iterator
    // returns entries.
    std::sort(files.begin(), files.end());
    return files;
}

class LibraryCorpus : public ::testing::TestWithParam<CorpusSet> {};

TEST_P(LibraryCorpus, EveryFileHasItsExpectedOutcome)
{
    const CorpusSet set = GetParam();
    const fs::path root = test::CorpusDir();
    VEXMIRA_SKIP_WITHOUT_SAMPLES(root / set.folder);
    const auto files = CorpusFiles(root / set.folder);
    ASSERT_FALSE(files.empty());
    const std::string list = std::string(VEXMIRA_TEST_DATA_DIR) + "/" + set.list;

    test::CheckCorpusList(root, files, list, Outcome);
    if (test::RegeneratingCorpus()) GTEST_SKIP() << "rewrote " << list;
}

// Each set is its own test, named by its folder, for example
// Sets/LibraryCorpus.EveryFileHasItsExpectedOutcome/jpeg.
INSTANTIATE_TEST_SUITE_P(Sets, LibraryCorpus,
                         ::testing::Values(CorpusSet{"jpeg", "jpeg_corpus.tsv"}, CorpusSet{"tiff", "tiff_corpus.tsv"}, CorpusSet{"jp2", "jp2_corpus.tsv"},
                                           CorpusSet{"pnm", "pnm_corpus.tsv"}, CorpusSet{"ras", "ras_corpus.tsv"}),
                         [](const auto& info) { return std::string(info.param.folder); });

} // namespace
} // namespace vex
