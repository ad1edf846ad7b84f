# The package's copy of the archive, with its programs stripped of their debugging sections:
# the build's archive carries them whole (some 40 MB), which a player's prefix has no use for.
#   cmake -DEDTPACK=edtpack -DSTRIP=strip -DIN=Brikx.edt -DOUT=Brikx.edt -DWORK=folder -P strip-archive.cmake
# Unpacked as the installer unpacks it, then packed again; the packer writes the install log
# anew, from the same files.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${EDTPACK} extract ${IN} ${WORK} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${WORK}/Brikx.log)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${WORK}/*)
foreach(file IN LISTS files)
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND ${STRIP} --strip-unneeded --remove-section=.comment --remove-section=.note ${file}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
execute_process(COMMAND ${EDTPACK} create ${OUT} ${WORK} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${WORK})
