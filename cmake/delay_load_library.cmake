# Makes a delay-load import library of a system DLL from its ordinary mingw import library: a
# program linked with it loads the DLL at the first call into it, through the search that
# SetDefaultDllDirectories has restricted by then, instead of at process start from the
# program's own folder first.
# Run as: cmake -DNM=... -DDLLTOOL=... -DIMPORT_LIBRARY=... -DDLL_NAME=... -DOUTPUT=... -P this file
foreach(variable NM DLLTOOL IMPORT_LIBRARY DLL_NAME OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "delay_load_library.cmake needs -D${variable}=...")
  endif()
endforeach()

execute_process(COMMAND ${NM} --defined-only ${IMPORT_LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
if(NOT nm_result EQUAL 0)
  message(FATAL_ERROR "${NM} could not list ${IMPORT_LIBRARY}")
endif()

# Each function of the DLL has a code thunk ("T name") in the import library; data exports have
# only their import pointer and cannot be delay-loaded, so they are left out and a program that
# uses one fails to link instead of starting with a broken pointer.
string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@?$]*" thunks "${symbols}")
set(definitions "LIBRARY \"${DLL_NAME}\"\nEXPORTS\n")
foreach(thunk IN LISTS thunks)
  string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${thunk}")
  string(APPEND definitions "  ${name}\n")
endforeach()
file(WRITE ${OUTPUT}.def "${definitions}")

# dlltool names the library's symbols after the output path it is given, so it is given the bare
# file name: a build folder in the symbol names would make every checkout's executable differ.
get_filename_component(output_folder ${OUTPUT} DIRECTORY)
get_filename_component(output_name ${OUTPUT} NAME)
execute_process(COMMAND ${DLLTOOL} --input-def ${output_name}.def --dllname ${DLL_NAME}
  --output-delaylib ${output_name} WORKING_DIRECTORY ${output_folder} RESULT_VARIABLE dlltool_result)
if(NOT dlltool_result EQUAL 0)
  message(FATAL_ERROR "${DLLTOOL} could not make ${OUTPUT}")
endif()
