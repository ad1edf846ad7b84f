# brikx_embed_form(TARGET SYMBOL DESCRIPTION [DEPENDS target-or-file...])
#
# Writes a window's form data at build time with mkform from DESCRIPTION (a text description
# of the window's non-visual components; stored files are read through their SaveFileData,
# relative to the description) and compiles it into TARGET. The code then reads it with
#
#   #include "forms/SYMBOL.h"
#   brikx::io::ViewStream data(brikx::forms::SYMBOL());
#   brikx::readForm(data, "TForm1", "Form1", components);
#
# The form data is rebuilt when the description or any file it stores changes. A stored file
# that the build itself makes must be named in DEPENDS (with the target that makes it): the
# list of stored files is known only after the first run, so a clean build would otherwise
# read the file before it exists.
function(brikx_embed_form target symbol description)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  get_filename_component(desc "${description}" ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/forms)
  add_custom_command(
    OUTPUT ${dir}/${symbol}.cpp ${dir}/${symbol}.h
    COMMAND mkform ${desc} ${dir} ${symbol}
    DEPENDS mkform ${desc} ${E_DEPENDS}
    DEPFILE ${dir}/${symbol}.d
    COMMENT "Writing the form data ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${symbol}.cpp ${dir}/${symbol}.h)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} PRIVATE filesource)
endfunction()
