# Runs the trellis executable for one end-to-end test and checks the result:
#   -DTRELLIS=<executable>  -DARGS=<arguments, separated by '|'>
#   -DFRESH=<folder>    removed first, so the run starts without data from an earlier one
#   -DEXIT=<code>       expected exit code (default 0)
#   -DOUTPUT=<regex>    stdout + stderr must match
#   -DFORBID=<regex>    stdout + stderr must not match
#   -DREPEAT=ON         run twice; both outputs must be identical
# CTest alone can't check an exit code and the output together: with a pass pattern set it
# ignores the exit code.
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
if(DEFINED FRESH)
  file(REMOVE_RECURSE "${FRESH}")
endif()
string(REPLACE "|" ";" args "${ARGS}")

function(run_once out_var)
  execute_process(COMMAND "${TRELLIS}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT "${rc}" STREQUAL "${EXIT}")
    message(FATAL_ERROR "trellis exited with '${rc}', expected ${EXIT}")
  endif()
  set(${out_var} "${out}${err}" PARENT_SCOPE)
endfunction()

run_once(output)
if(DEFINED OUTPUT AND NOT output MATCHES "${OUTPUT}")
  message(FATAL_ERROR "the output doesn't match: ${OUTPUT}")
endif()
if(DEFINED FORBID AND output MATCHES "${FORBID}")
  message(FATAL_ERROR "the output matches what it must not: ${FORBID}")
endif()
if(REPEAT)
  run_once(again)
  if(NOT again STREQUAL output)
    message(FATAL_ERROR "a second run printed something else")
  endif()
endif()
