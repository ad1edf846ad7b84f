# Turns one ABC tune into a Standard MIDI File:
#   cmake -DABC2MIDI=prog -DIN=tune.abc -DOUT=tune.mid -P abc2midi.cmake
# abc2midi reports voices of unequal length and bars it had to guess only as warnings and still
# writes a file; here any warning fails the build, so a tune that would not loop evenly, or a
# voice that drifted out of step, never reaches the package.
execute_process(COMMAND ${ABC2MIDI} ${IN} -o ${OUT}.tmp
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "Warning|Error|error")
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "abc2midi ${IN}:\n${out}${err}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
