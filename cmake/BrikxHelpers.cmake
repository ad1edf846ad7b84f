include(GoogleTest)

# brikx_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV "K=V" ...])
# A GoogleTest program whose cases CTest runs one by one, headless: its main (test_main.cpp)
# sets the Qt offscreen platform, SDL's dummy audio driver, BRIKX_BIN and the ENV entries,
# so no test needs a display or a sound card unless it asks.
function(brikx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
  set(env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy BRIKX_BIN=${CMAKE_BINARY_DIR}/bin ${T_ENV})
  list(JOIN env "\\n" env)
  target_compile_definitions(${name} PRIVATE "BRIKX_TEST_ENV=\"${env}\"")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# brikx_fuzz(NAME SOURCES a.cpp LIBS lib1): a libFuzzer target, built only with BRIKX_FUZZ.
function(brikx_fuzz name)
  if(NOT BRIKX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# brikx_dist(FILES f... DESTINATION folder [DEPENDS target...])
# Adds data files to the install tree that build/dist/Brikx.edt carries, into FOLDER below the
# install directory ("." for the directory itself, "midi" for its midi folder), under their own
# names. Files that the build makes are given by absolute path, with the targets that make them
# in DEPENDS. The programs are listed in dist/CMakeLists.txt; it packs everything.
function(brikx_dist)
  cmake_parse_arguments(D "" "DESTINATION" "FILES;DEPENDS" ${ARGN})
  if(NOT D_DESTINATION OR NOT D_FILES)
    message(FATAL_ERROR "brikx_dist: FILES and DESTINATION are needed")
  endif()
  foreach(file IN LISTS D_FILES)
    get_filename_component(source ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${file} NAME)
    set_property(GLOBAL APPEND PROPERTY BRIKX_DIST_FILES "${D_DESTINATION}/${name}|${source}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BRIKX_DIST_DEPENDS ${D_DEPENDS})
endfunction()
