# Strips a linked executable in place and records its size before and after. With DEBUG_FILE,
# its debug information is kept in that file first and the executable is linked to it by name
# and checksum (.gnu_debuglink), so that a debugger reading a crash report finds it beside.
# objcopy writes SOURCE_DATE_EPOCH, when it is given and not empty, as the header's time.
# Run as: cmake -DOBJCOPY=... -DBINARY=... -DSIZE_RECORD=... [-DSOURCE_DATE_EPOCH=...]
#               [-DDEBUG_FILE=...] -P this file
foreach(variable OBJCOPY BINARY SIZE_RECORD)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "strip_binary.cmake needs -D${variable}=...")
  endif()
endforeach()
if(SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()

function(run_objcopy)
  execute_process(COMMAND ${OBJCOPY} ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} ${ARGN} failed")
  endif()
endfunction()

file(SIZE ${BINARY} linked_size)
if(DEFINED DEBUG_FILE)
  run_objcopy(--only-keep-debug ${BINARY} ${DEBUG_FILE})
endif()
run_objcopy(--strip-all ${BINARY})
if(DEFINED DEBUG_FILE)
  # The link holds the debug file's name only, so it is made from the debug file's folder.
  get_filename_component(debug_folder ${DEBUG_FILE} DIRECTORY)
  get_filename_component(debug_name ${DEBUG_FILE} NAME)
  execute_process(COMMAND ${OBJCOPY} --add-gnu-debuglink=${debug_name} ${BINARY}
    WORKING_DIRECTORY ${debug_folder} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJCOPY} could not link ${BINARY} to ${DEBUG_FILE}")
  endif()
endif()
file(SIZE ${BINARY} stripped_size)
get_filename_component(binary_name ${BINARY} NAME)
file(WRITE ${SIZE_RECORD} "${binary_name} ${linked_size} ${stripped_size}\n")
