# cmake -DCHANGELOG=... -DVERSION=... -P changelog_version.cmake
#
# The newest entry of debian/changelog, which names the package's version,
# must be for this version of the project.

file(STRINGS "${CHANGELOG}" head LIMIT_COUNT 1)
if(NOT head MATCHES "^railshow \\(([^)]*)\\) ")
  message(FATAL_ERROR "${CHANGELOG} does not start with an entry for railshow: ${head}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "debian/changelog is at version ${CMAKE_MATCH_1}, the project at ${VERSION}")
endif()
message(STATUS "debian/changelog is at version ${VERSION}")
