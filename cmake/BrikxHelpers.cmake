include(GoogleTest)

# The tests' own HOME and runtime folder, in place of the user's: DIR/home and DIR/runtime.
# Every test runs with them (brikx_isolate() below; the unit tests' main sets them itself), and
# the fixture "isolation" (tests/CMakeLists.txt) empties the HOME before the tests that require
# it and checks after the last of them that it is still empty.
set(BRIKX_ISOLATION_DIR ${CMAKE_BINARY_DIR}/isolation)

# brikx_isolate(TEST...): the tests TEST (added with add_test in the calling folder) run with
# the tests' own HOME and runtime folder, the other XDG folders unset so that they fall below
# that HOME, and are checked by the fixture "isolation".
function(brikx_isolate)
  set_tests_properties(${ARGN} PROPERTIES
    FIXTURES_REQUIRED isolation
    ENVIRONMENT_MODIFICATION "HOME=set:${BRIKX_ISOLATION_DIR}/home;XDG_RUNTIME_DIR=set:${BRIKX_ISOLATION_DIR}/runtime;XDG_DATA_HOME=unset:;XDG_CONFIG_HOME=unset:;XDG_CACHE_HOME=unset:;XDG_STATE_HOME=unset:")
endfunction()

# Every unit test program, and those of code that starts threads: the targets unit_tests and
# threaded_tests build them (with what they run) for the sanitizer builds, and their cases carry
# the CTest label "unit" or "unit-threads".
add_custom_target(unit_tests)
add_custom_target(threaded_tests)

# brikx_test(NAME [THREADS] SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV "K=V" ...])
# A GoogleTest program whose cases CTest runs one by one, headless: its main (test_main.cpp)
# sets the Qt offscreen platform, SDL's dummy audio driver, BRIKX_BIN and the ENV entries,
# so no test needs a display or a sound card unless it asks, and gives it the tests' own HOME.
# THREADS marks the tests of code that starts threads of its own, run under ThreadSanitizer.
function(brikx_test name)
  cmake_parse_arguments(T "THREADS" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  set(env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy BRIKX_BIN=${CMAKE_BINARY_DIR}/bin ${T_ENV})
  list(JOIN env "\\n" env)
  target_compile_definitions(${name} PRIVATE "BRIKX_TEST_ENV=\"${env}\""
                                             "BRIKX_ISOLATION_DIR=\"${BRIKX_ISOLATION_DIR}\"")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Under a sanitizer the test programs' own sources are not optimised: that halves their
  # compile time, a quarter of the whole build's, and hides nothing; the code they test keeps
  # its -O1.
  if(BRIKX_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # One label a test (a list would not pass through gtest_discover_tests): CTest's -L takes a
  # regular expression, so "unit" finds both kinds and "threads" the second.
  set(label unit)
  add_dependencies(unit_tests ${name})
  if(T_THREADS)
    set(label unit-threads)
    add_dependencies(threaded_tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED isolation LABELS ${label})
endfunction()

# brikx_test_at_scale2(NAME FILTER): runs the tests of the test program NAME that FILTER (a
# GoogleTest filter) selects once more with Qt's scale factor 2, every window twice as large in
# device pixels, as on a HiDPI screen. Those tests name their screenshots with "@2x".
function(brikx_test_at_scale2 name filter)
  add_test(NAME ${name}.scale2 COMMAND ${name} --gtest_filter=${filter})
  set_tests_properties(${name}.scale2 PROPERTIES TIMEOUT 300 ENVIRONMENT QT_SCALE_FACTOR=2 LABELS unit)
  brikx_isolate(${name}.scale2)
endfunction()

# brikx_fuzz(NAME SOURCES a.cpp LIBS lib1): a libFuzzer target, built with BRIKX_FUZZ. Its saved
# inputs live in fuzz/corpus/NAME: seeds/ (valid files our own writers made) and regressions/
# (every input that once was a finding). The ordinary build links the same target source with
# a plain main and replays all of them as the test fuzz_replay.NAME, so a finding fixed once
# stays fixed.
function(brikx_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  if(BRIKX_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    return()
  endif()
  if(NOT EXISTS ${corpus}/seeds)
    message(FATAL_ERROR "brikx_fuzz(${name}): no seed inputs in ${corpus}/seeds (fuzz/make_seeds.cpp writes them)")
  endif()
  add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  # Bounds-checked containers, so an index past a text's end stops the replay.
  target_compile_definitions(${name}_replay PRIVATE _GLIBCXX_ASSERTIONS)
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${corpus})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 300)
  brikx_isolate(fuzz_replay.${name})
endfunction()

# brikx_dist(FILES f... DESTINATION folder [DEPENDS target...])
# Adds data files to the install tree that build/dist/Brikx.edt carries, into FOLDER below the
# install directory ("." for the directory itself, "midi" for its midi folder), under their own
# names. Files that the build makes are given by absolute path, with the targets that make them
# in DEPENDS. The programs are listed in dist/CMakeLists.txt; it packs everything.
function(brikx_dist)
  cmake_parse_arguments(D "" "DESTINATION;FOLDER;STAMP" "FILES;DEPENDS" ${ARGN})
  if(NOT D_DESTINATION OR (NOT D_FILES AND NOT D_FOLDER))
    message(FATAL_ERROR "brikx_dist: FILES or FOLDER, and DESTINATION are needed")
  endif()
  foreach(file IN LISTS D_FILES)
    get_filename_component(source ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${file} NAME)
    set_property(GLOBAL APPEND PROPERTY BRIKX_DIST_FILES "${D_DESTINATION}/${name}|${source}")
  endforeach()
  # A folder made by a build step: every file in it when the tree is laid out; STAMP is the
  # file that step touches last, for the packing to depend on.
  if(D_FOLDER)
    set_property(GLOBAL APPEND PROPERTY BRIKX_DIST_FILES "${D_DESTINATION}/*|${D_FOLDER}")
    set_property(GLOBAL APPEND PROPERTY BRIKX_DIST_STAMPS ${D_STAMP})
  endif()
  set_property(GLOBAL APPEND PROPERTY BRIKX_DIST_DEPENDS ${D_DEPENDS})
endfunction()
