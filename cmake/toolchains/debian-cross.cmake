# Debian's cross compiler for one of Debian's architectures, on a system
# where that architecture is added by Debian's multiarch (as in the chroots
# scripts/cross makes): the compiler takes the target's libraries and headers
# from /usr/lib/TRIPLET and /usr/include/TRIPLET itself, and qemu-user runs
# what is built, so that ctest runs the foreign tests as they are.
#
#   -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/debian-cross.cmake
#   -DRAILSHOW_CROSS_ARCH=arm64     Debian's name of the architecture; by default
#                                   DEB_HOST_ARCH, which dpkg-buildpackage -a sets
set(RAILSHOW_CROSS_ARCH "$ENV{DEB_HOST_ARCH}" CACHE STRING "Debian's name of the architecture to build for")
if(NOT RAILSHOW_CROSS_ARCH)
  message(FATAL_ERROR "debian-cross.cmake needs RAILSHOW_CROSS_ARCH (scripts/cross sets it)")
endif()
# The checks that CMake compiles in projects of their own see the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAILSHOW_CROSS_ARCH)

foreach(variable GNU_TYPE MULTIARCH GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a ${RAILSHOW_CROSS_ARCH} -qDEB_HOST_${variable}
    OUTPUT_VARIABLE railshow_${variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${railshow_GNU_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${railshow_MULTIARCH})
set(CMAKE_C_COMPILER ${railshow_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${railshow_GNU_TYPE}-g++)

# This machine's pkg-config, reading the target's files alone.
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "pkg-config, reading the target's files" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${railshow_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")

# The C library that the cross compiler was built with, whose start files it
# always takes, searched before the target's multiarch one that pkg-config's
# -L for the target's folder (a static build's) would put first: a static
# program from the start files of one and the library of the other crashes.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.a
  OUTPUT_VARIABLE railshow_libc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(railshow_libc_dir "${railshow_libc}" DIRECTORY)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-L${railshow_libc_dir}")
endforeach()

# qemu names its emulators by the GNU CPU, but for these two.
set(railshow_qemu ${railshow_GNU_CPU})
if(railshow_qemu MATCHES "^i[3-6]86$")
  set(railshow_qemu i386)
elseif(railshow_qemu STREQUAL "powerpc64le")
  set(railshow_qemu ppc64le)
endif()
# Cached, for scripts/cross to play the program with.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${railshow_qemu} CACHE STRING "qemu-user for the target")
