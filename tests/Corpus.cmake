# The public sample files the tests read live outside the repository. At run
# time the folder named by VEXMIRA_CORPUS wins; otherwise the tests use this
# default beside the project's root. Whether the folder is there is decided
# when a test runs, never here, so a clone without it builds everything, skips
# what needs the samples and runs the rest.

cmake_path(SET VEXMIRA_CORPUS_DEFAULT NORMALIZE "${CMAKE_SOURCE_DIR}/../shared/corpus")

# A script test that finds no sample files at all ends with this code, which
# CTest counts as skipped.
set(VEXMIRA_SKIP_EXIT_CODE 77)

# C++ tests find the folder through tests/Corpus.h.
function(vexmira_corpus_default target)
  target_compile_definitions(${target} PRIVATE VEXMIRA_CORPUS_DEFAULT="${VEXMIRA_CORPUS_DEFAULT}")
endfunction()
