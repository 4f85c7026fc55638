# Fails when a library calls into one it does not link: every symbol a
# library leaves undefined and one of the project's libraries defines must be
# defined by the library itself or by one it declares. So the libraries stay a
# tree, even where an executable's link line would hide a call upwards.
#   cmake -DNM=<nm> -DLAYERS=<file> -P check_layers.cmake
# LAYERS sets LIBRARIES (names) and, for each, <name>_FILES (archives or
# objects) and <name>_LINKS (what it may call).

cmake_policy(VERSION 3.25)

if(NOT NM OR NOT LAYERS)
  message(FATAL_ERROR "check_layers.cmake: NM and LAYERS must be set")
endif()
include(${LAYERS})

# Which libraries define each symbol (strong definitions only: inline
# functions and templates are defined weakly wherever they are used).
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} -g --defined-only ${${library}_FILES}
                  OUTPUT_VARIABLE defined RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${library}: ${${library}_FILES}")
  endif()
  string(REGEX MATCHALL "[0-9a-f]+ [TDRB] [^\n]+" lines "${defined}")
  foreach(line ${lines})
    string(REGEX REPLACE "^[0-9a-f]+ [TDRB] " "" symbol "${line}")
    list(APPEND "defined_by_${symbol}" ${library})
  endforeach()
endforeach()

set(faults "")
foreach(library ${LIBRARIES})
  execute_process(COMMAND ${NM} -g --undefined-only ${${library}_FILES}
                  OUTPUT_VARIABLE undefined ERROR_QUIET)
  string(REGEX MATCHALL " U [^\n]+" lines "${undefined}")
  set(reported "")
  foreach(line ${lines})
    string(REGEX REPLACE "^ U " "" symbol "${line}")
    if(NOT DEFINED "defined_by_${symbol}")
      continue()
    endif()
    set(owners ${defined_by_${symbol}})
    set(allowed FALSE)
    foreach(owner ${owners})
      if(owner STREQUAL library OR owner IN_LIST ${library}_LINKS)
        set(allowed TRUE)
      endif()
    endforeach()
    list(GET owners 0 owner)
    if(allowed OR owner IN_LIST reported)
      continue()
    endif()
    list(APPEND reported ${owner})
    set(faults "${faults}\n  ${library} calls ${owner} (${symbol}) without linking it")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Libraries call past what they link:${faults}")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "${count} libraries call only themselves and what they link")
