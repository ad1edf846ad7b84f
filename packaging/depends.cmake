# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): the package's dependencies.
# dpkg-shlibdeps reads the libraries of every program the package carries, those in the
# archive included, which CPack's own call (the staged files only) would miss; what the
# programs load at run time is added from the list in CMakeLists.txt.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(STRINGS "${CPACK_BRIKX_PROGRAMS_FILE}" programs)
set(args "")
foreach(program IN LISTS programs)
  list(APPEND args "-e${program}")
endforeach()
# dpkg-shlibdeps wants to stand in a source package: give it an empty one.
set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian")
file(TOUCH "${work}/debian/control")
execute_process(
  COMMAND dpkg-shlibdeps -O ${args}
  WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE found
  ERROR_VARIABLE complaints
  RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${programs}:\n${complaints}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" shlibs "${found}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${shlibs}, ${CPACK_BRIKX_RUNTIME_DEPENDS}")
message(STATUS "Package dependencies: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
