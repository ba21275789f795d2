#include "Corpus.h"

namespace vex::test {

// The build's default folder is compiled into this file alone, so the other
// test sources do not depend on where the checkout lies and a compiler cache
// serves them in any clone.
std::filesystem::path CorpusDir()
{
    const char* env = std::getenv("VEXMIRA_CORPUS");
    return std::filesystem::path(env && *env ? env : VEXMIRA_CORPUS_DEFAULT);
}

} // namespace vex::test
