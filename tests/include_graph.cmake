# The include graph points one way: screen is the leaf, trains and crossing
# build on it and not on each other, and only the entry point in run sees
# everything. A project include names its folder first ("screen/smoke.hpp").
#
# One header of run is let through to trains and crossing: the run's state
# (the options, the draws, the arrow). Run control sets it and so owns it;
# the trains and the crossing read it, and screen, which knows nothing of a
# run, is no place for it. It includes nothing of the project, so the graph
# still points one way.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in script mode

set(allowed_screen screen)
set(allowed_trains trains screen)
set(allowed_crossing crossing screen)
set(allowed_run run trains crossing screen)
set(run_state "run/run_state.hpp")

set(wrong "")
foreach(folder screen trains crossing run)
  file(GLOB sources "${SOURCE_DIR}/src/${folder}/*")
  foreach(source ${sources})
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" path "${line}")
      string(REGEX REPLACE "/.*" "" target "${path}")
      if(shown STREQUAL "src/${run_state}")
        string(APPEND wrong "  ${shown}: ${line} (the run's state includes nothing of the project)\n")
      elseif(NOT target IN_LIST allowed_${folder}
             AND NOT (path STREQUAL run_state AND folder MATCHES "^(trains|crossing)$"))
        string(APPEND wrong "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "includes against the one-way graph:\n${wrong}")
endif()
