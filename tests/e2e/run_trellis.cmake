# Runs the trellis executable for one end-to-end test and checks the result:
#   -DTRELLIS=<executable>  -DARGS=<arguments, separated by '|'>
#   -DFRESH=<folder>    removed first, so the run starts without data from an earlier one
#   -DEXIT=<code>       expected exit code (default 0)
#   -DOUTPUT=<regex>    stdout + stderr must match
#   -DFORBID=<regex>    stdout + stderr must not match
#   -DREPEAT=ON         run twice; both outputs must be identical
#   -DSANITIZER_EXIT=<code>  the exit code of a sanitizer report (default 86): always a failure,
#                       whatever EXIT says, so a crash can't pass for an expected exit code
# CTest alone can't check an exit code and the output together: with a pass pattern set it
# ignores the exit code.
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
if(NOT DEFINED SANITIZER_EXIT)
  set(SANITIZER_EXIT 86)
endif()
# Added after the caller's own options, so these win; without sanitizers they are ignored.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:exitcode=${SANITIZER_EXIT}")
set(ENV{UBSAN_OPTIONS} "$ENV{UBSAN_OPTIONS}:halt_on_error=1:print_stacktrace=1:exitcode=${SANITIZER_EXIT}")
if(DEFINED FRESH)
  file(REMOVE_RECURSE "${FRESH}")
endif()
string(REPLACE "|" ";" args "${ARGS}")

function(run_once out_var)
  execute_process(COMMAND "${TRELLIS}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if("${rc}" STREQUAL "${SANITIZER_EXIT}")
    message(FATAL_ERROR "trellis exited with ${rc}: a sanitizer report (see above), a crash whatever was expected")
  endif()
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
