# cmake -DSOURCE=... -DBINARY=... -DGENERATOR=... -DBUILD_TYPE=... -DC_COMPILER=... -DCXX_COMPILER=...
#       -DWERROR=... [-DTOOLCHAIN=...] "-DFLAGS=<-D...|-D...>" "-DTARGETS=<target|...>" -P build_variant.cmake
#
# Configures SOURCE in BINARY with the packager's FLAGS (separated by "|"),
# without the tests, and builds just TARGETS there; in a cross build, with
# its toolchain file.

string(REPLACE "|" ";" flags "${FLAGS}")
string(REPLACE "|" ";" targets "${TARGETS}")
if(TOOLCHAIN)
  list(APPEND flags -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "${what} failed (${status}): ${command}\n${output}")
  endif()
endfunction()

run(configure ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
  -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DBUILD_TESTING=OFF -DRAILSHOW_WERROR=${WERROR} ${flags})
run(build ${CMAKE_COMMAND} --build "${BINARY}" --parallel 4 --target ${targets})
message(STATUS "built ${TARGETS} in ${BINARY}")
