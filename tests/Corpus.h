#pragma once
// The public sample files live outside the repository: in the folder named by
// VEXMIRA_CORPUS when it is set, else in the build's default beside the
// project (tests/Corpus.cmake). Tests that read them skip without them.

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace vex::test {

// VEXMIRA_CORPUS when set, else the build's default (tests/Corpus.cpp).
std::filesystem::path CorpusDir();

} // namespace vex::test

// Ends the current test as skipped, in one line saying why, when `folder` (a
// path inside the sample files) is not there.
#define VEXMIRA_SKIP_WITHOUT_SAMPLES(folder)                                                                      \
    do {                                                                                                          \
        const std::filesystem::path vexmiraSampleFolder_(folder);                                                 \
        if (!std::filesystem::is_directory(vexmiraSampleFolder_))                                                 \
            GTEST_SKIP() << "no sample files at " << vexmiraSampleFolder_.string()                                \
                         << " (set VEXMIRA_CORPUS to their folder)";                                              \
    } while (0)
