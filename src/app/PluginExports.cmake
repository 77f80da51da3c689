# Writes the dynamic list the executable is linked with: every symbol name the window plugin
# holds in its dynamic table, defined or not. The linker exports those the executable defines:
# what the plugin calls, and the inline and template symbols both define (registries, typeinfo),
# so the plugin binds to the executable's one copy. Nothing else is exported: every symbol more
# in the executable's table is paid for at each launch by every library's symbol lookups.
#
#   cmake -DNM=nm -DPLUGIN=trellis-window.so -DOUT=plugin.dynlist -P PluginExports.cmake
execute_process(COMMAND ${NM} -D --format=posix ${PLUGIN}
  OUTPUT_VARIABLE table RESULT_VARIABLE failed ERROR_VARIABLE why)
if(failed)
  message(FATAL_ERROR "${NM} can't read ${PLUGIN}: ${why}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(names)
foreach(line IN LISTS lines)
  # "name type [value size]"; a versioned reference reads "name@VERSION".
  string(REGEX MATCH "^[^ @]+" name "${line}")
  if(name)
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
# Rewritten only when it changes, so an unchanged plugin doesn't relink the executable.
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUT} "${text}")
endif()
