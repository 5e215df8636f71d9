# The include graph points one way: screen is the leaf, trains and crossing
# build on it and not on each other, and only the entry point in run sees
# everything. A project include names its folder first ("screen/smoke.hpp").
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in script mode

set(allowed_screen screen)
set(allowed_trains trains screen)
set(allowed_crossing crossing screen)
set(allowed_run run trains crossing screen)

set(wrong "")
foreach(folder screen trains crossing run)
  file(GLOB sources "${SOURCE_DIR}/src/${folder}/*")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^/\"]*)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST allowed_${folder})
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        string(APPEND wrong "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "includes against the one-way graph:\n${wrong}")
endif()
