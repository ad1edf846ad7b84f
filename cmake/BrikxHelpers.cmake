include(GoogleTest)

# brikx_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV "K=V" ...])
# A GoogleTest program whose cases CTest runs one by one, headless: the Qt offscreen platform
# and SDL's dummy audio driver, so no test needs a display or a sound card unless it asks.
function(brikx_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  # The environment is set once the tests are known: passed through gtest_discover_tests, a
  # list keeps only its first item.
  set(env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy BRIKX_BIN=${CMAKE_BINARY_DIR}/bin ${T_ENV})
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  file(WRITE ${env_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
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
