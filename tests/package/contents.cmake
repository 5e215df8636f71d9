# cmake -DDPKG_DEB=... -DDEB=... -DVERSION=... -DUNPACKED=... -DMAN_PAGE=... -DCOPYRIGHT=... -P contents.cmake
#
# The binary package must be this version and hold the program, its manual
# page, the copyright file and the changelog, with the owners and modes that
# Debian gives them, and nothing else. Then it is unpacked into UNPACKED
# (not installed) and the page and the copyright are checked against the
# files they were made from.

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/expect.cmake)

if(NOT EXISTS "${DEB}")
  message(FATAL_ERROR "${DEB} is not there: scripts/package builds it")
endif()

execute_process(COMMAND ${DPKG_DEB} --field "${DEB}" Version
  OUTPUT_VARIABLE deb_version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT deb_version STREQUAL VERSION)
  message(FATAL_ERROR "${DEB} is version ${deb_version}, the project ${VERSION}")
endif()

# Mode, owner and path of every entry, as dpkg-deb lists them.
set(expected
  "drwxr-xr-x root/root ./"
  "drwxr-xr-x root/root ./usr/"
  "drwxr-xr-x root/root ./usr/games/"
  "-rwxr-xr-x root/root ./usr/games/railshow"
  "drwxr-xr-x root/root ./usr/share/"
  "drwxr-xr-x root/root ./usr/share/doc/"
  "drwxr-xr-x root/root ./usr/share/doc/railshow/"
  "-rw-r--r-- root/root ./usr/share/doc/railshow/changelog.gz"
  "-rw-r--r-- root/root ./usr/share/doc/railshow/copyright"
  "drwxr-xr-x root/root ./usr/share/man/"
  "drwxr-xr-x root/root ./usr/share/man/man6/"
  "-rw-r--r-- root/root ./usr/share/man/man6/railshow.6.gz")
execute_process(COMMAND ${DPKG_DEB} --contents "${DEB}"
  OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(found)
foreach(line IN LISTS listing)
  if(NOT line MATCHES "^([^ ]+) ([^ ]+) +[0-9]+ [0-9-]+ [0-9:]+ (.+)$")
    message(FATAL_ERROR "cannot read this line of dpkg-deb --contents: ${line}")
  endif()
  list(APPEND found "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
endforeach()
railshow_expect_same_entries("${DEB} holds" "${found}" "${expected}")

file(REMOVE_RECURSE "${UNPACKED}")
execute_process(COMMAND ${DPKG_DEB} --extract "${DEB}" "${UNPACKED}" COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(page "${UNPACKED}" DIRECTORY)
set(page "${page}/packaged-railshow.6")
execute_process(COMMAND gzip -dc "${UNPACKED}/usr/share/man/man6/railshow.6.gz"
  OUTPUT_FILE "${page}" COMMAND_ERROR_IS_FATAL ANY)
railshow_expect_same_file("${page}" "${MAN_PAGE}" "the package's ${page}")
set(copyright "${UNPACKED}/usr/share/doc/railshow/copyright")
railshow_expect_same_file("${copyright}" "${COPYRIGHT}" "the package's ${copyright}")
message(STATUS "${DEB} holds the program, its page, copyright and changelog; unpacked into ${UNPACKED}")
