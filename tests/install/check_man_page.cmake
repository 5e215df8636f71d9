# cmake -DMAN_PAGE=... -DVERSION=... -P check_man_page.cmake
#
# The page must format without a single warning, with groff's warnings all
# on and through man(1) as a reader's man-db shows it, and its title line
# must name this version of the program.

file(STRINGS "${MAN_PAGE}" title REGEX "^\\.TH ")
if(NOT title MATCHES "^\\.TH RAILSHOW 6 [0-9]+-[0-9]+-[0-9]+ \"railshow ([^\"]*)\"")
  message(FATAL_ERROR "no title line of the form .TH RAILSHOW 6 <date> \"railshow <version>\" ...: ${title}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the page is for version ${CMAKE_MATCH_1}, the project is ${VERSION}")
endif()

find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff not found (Debian: apt-get install groff-base)")
endif()
set(formatters "${GROFF}|-ww|-z|-man|-Tutf8|${MAN_PAGE}")
find_program(MAN man)
if(MAN)
  list(APPEND formatters "${MAN}|--warnings=w|-l|${MAN_PAGE}")
else()
  message(STATUS "man not found: checked with groff alone")
endif()

foreach(command IN LISTS formatters)
  string(REPLACE "|" ";" command "${command}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 ${command}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warnings)
  string(REPLACE ";" " " command_text "${command}")
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${command_text} (status ${status}):\n${warnings}")
  endif()
  message(STATUS "${command_text}: no warnings")
endforeach()
