# cmake -DBUILD_DIR=... -DSTAGE=... [-DPREFIX=...] -DEXPECTED=<paths> -DMAN_PAGE=... -P stage.cmake
#
# Installs the build into the staging directory STAGE with DESTDIR, under
# PREFIX or the configured prefix, and checks that exactly the EXPECTED
# absolute paths arrived: the program executable, the page as written.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/expect.cmake)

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
railshow_expect_same_entries("installed under ${STAGE}" "${found}" "${EXPECTED}" "${output}")

foreach(path IN LISTS EXPECTED)
  get_filename_component(name "${path}" NAME)
  if(name STREQUAL "railshow")
    execute_process(COMMAND test -x "${STAGE}${path}" RESULT_VARIABLE not_executable)
    if(not_executable)
      message(FATAL_ERROR "${path} is not executable")
    endif()
  elseif(name STREQUAL "railshow.6")
    railshow_expect_same_file("${STAGE}${path}" "${MAN_PAGE}" "${path}")
  endif()
endforeach()
string(REPLACE ";" ", " list_text "${EXPECTED}")
message(STATUS "installed ${list_text} under ${STAGE}")
