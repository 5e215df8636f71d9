# cmake -DBUILD_DIR=... -DSTAGE=... [-DPREFIX=...] -DEXPECTED=<paths> -DMAN_PAGE=...
#       [-DUNINSTALL_KEEPS=<folder>] -P stage.cmake
#
# Installs the build into the staging directory STAGE with DESTDIR, under
# PREFIX or the configured prefix, and checks that exactly the EXPECTED
# absolute paths arrived: the program executable, the page as written.
# With UNINSTALL_KEEPS, a folder that is there before the install (absolute,
# within the stage), the uninstall target then runs and must leave exactly
# that folder and the folders above it: every file and every folder that
# the install made is gone.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/expect.cmake)

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
if(DEFINED UNINSTALL_KEEPS)
  file(MAKE_DIRECTORY "${STAGE}${UNINSTALL_KEEPS}")
endif()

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

if(DEFINED UNINSTALL_KEEPS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}" ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target uninstall
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the uninstall target failed (${status}):\n${output}")
  endif()
  set(kept "")
  set(folder "${UNINSTALL_KEEPS}")
  while(NOT folder STREQUAL "/")
    list(APPEND kept "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  file(GLOB_RECURSE left LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/*")
  list(TRANSFORM left PREPEND "/")
  railshow_expect_same_entries("left under ${STAGE} after the uninstall" "${left}" "${kept}" "${output}")
  message(STATUS "the uninstall left only ${UNINSTALL_KEEPS}, which was there before")
endif()
