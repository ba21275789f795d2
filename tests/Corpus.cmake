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
set(VEXMIRA_CORPUS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Corpus.cpp)
function(vexmira_corpus_default target)
  target_sources(${target} PRIVATE ${VEXMIRA_CORPUS_SOURCE})
  vexmira_path_definitions(${target} ${VEXMIRA_CORPUS_SOURCE} VEXMIRA_CORPUS_DEFAULT="${VEXMIRA_CORPUS_DEFAULT}")
endfunction()

# Paths of the checkout or the build given to the few sources that use them,
# not to a whole target: every other file then compiles to the same command in
# any clone, which is what lets a compiler cache serve a fresh checkout.
function(vexmira_path_definitions target source)
  set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS ${ARGN})
endfunction()

# Qt's test library hands every source of a test program the folders of its
# target, which only QFINDTESTDATA reads (our tests do not). Without them the
# test sources, too, compile alike in any clone.
function(vexmira_qt_test_without_paths)
  get_target_property(definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER definitions EXCLUDE REGEX "^QT_TESTCASE_")
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${definitions})
endfunction()
