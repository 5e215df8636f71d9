# cmake -DBUILD_DIR=... -DSTAGE=... [-DPREFIX=...] -DEXPECTED=<paths> -DMAN_PAGE=... -P stage.cmake
#
# Installs the build into the staging directory STAGE with DESTDIR, under
# PREFIX or the configured prefix, and checks that exactly the EXPECTED
# absolute paths arrived: the program executable, the page as written.

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")

set(prefix_args)
if(DEFINED PREFIX)
  set(prefix_args --prefix "${PREFIX}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" ${prefix_args}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(TRANSFORM found PREPEND "/")
list(SORT found)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n  " found_text "${found}")
  string(REPLACE ";" "\n  " expected_text "${expected}")
  message(FATAL_ERROR "installed under ${STAGE}:\n  ${found_text}\nexpected:\n  ${expected_text}\n${output}")
endif()

foreach(path IN LISTS expected)
  get_filename_component(name "${path}" NAME)
  if(name STREQUAL "railshow")
    execute_process(COMMAND test -x "${STAGE}${path}" RESULT_VARIABLE not_executable)
    if(not_executable)
      message(FATAL_ERROR "${path} is not executable")
    endif()
  elseif(name STREQUAL "railshow.6")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${STAGE}${path}" "${MAN_PAGE}"
      RESULT_VARIABLE differs)
    if(differs)
      message(FATAL_ERROR "${path} is not ${MAN_PAGE}")
    endif()
  endif()
endforeach()
string(REPLACE ";" ", " list_text "${expected}")
message(STATUS "installed ${list_text} under ${STAGE}")
