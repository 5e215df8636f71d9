# Debian's cross compiler for one of Debian's architectures, the target's own
# libraries from a sysroot that scripts/cross unpacks from Debian's packages,
# and qemu-user to run what is built, so that ctest runs the foreign tests as
# they are. The C library and the C++ runtime to build against come with the
# cross compiler; the sysroot holds the rest, and the same runtime for qemu
# to load.
#
#   -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/debian-cross.cmake
#   -DRAILSHOW_CROSS_ARCH=arm64     Debian's name of the architecture; by default
#                                   DEB_HOST_ARCH, which dpkg-buildpackage -a sets
#   -DRAILSHOW_SYSROOT=DIR          the target's libraries; by default the
#                                   environment's RAILSHOW_SYSROOT
set(RAILSHOW_CROSS_ARCH "$ENV{DEB_HOST_ARCH}" CACHE STRING "Debian's name of the architecture to build for")
set(RAILSHOW_SYSROOT "$ENV{RAILSHOW_SYSROOT}" CACHE PATH "The target's libraries, unpacked from its Debian packages")
if(NOT RAILSHOW_CROSS_ARCH OR NOT IS_DIRECTORY "${RAILSHOW_SYSROOT}")
  message(FATAL_ERROR "debian-cross.cmake needs RAILSHOW_CROSS_ARCH and the folder RAILSHOW_SYSROOT (scripts/cross sets both)")
endif()
# The checks that CMake compiles in projects of their own see the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RAILSHOW_CROSS_ARCH RAILSHOW_SYSROOT)

foreach(variable GNU_TYPE MULTIARCH GNU_CPU)
  execute_process(COMMAND dpkg-architecture -a ${RAILSHOW_CROSS_ARCH} -qDEB_HOST_${variable}
    OUTPUT_VARIABLE railshow_${variable} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${railshow_GNU_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${railshow_MULTIARCH})
set(CMAKE_C_COMPILER ${railshow_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${railshow_GNU_TYPE}-g++)

set(railshow_libdirs
  "${RAILSHOW_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}"
  "${RAILSHOW_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}")

set(CMAKE_FIND_ROOT_PATH "${RAILSHOW_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(lang C CXX)
  set(CMAKE_${lang}_STANDARD_INCLUDE_DIRECTORIES
    "${RAILSHOW_SYSROOT}/usr/include/${CMAKE_LIBRARY_ARCHITECTURE}" "${RAILSHOW_SYSROOT}/usr/include")
endforeach()
# Debian's libncurses.so is a linker script naming libncurses.so.6 and
# -ltinfo, which the linker looks for on its search path.
list(TRANSFORM railshow_libdirs PREPEND "-L" OUTPUT_VARIABLE railshow_search)
list(JOIN railshow_libdirs ":" railshow_rpath_link)
string(JOIN " " railshow_link_flags ${railshow_search} "-Wl,-rpath-link,${railshow_rpath_link}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${railshow_link_flags}")
endforeach()

# This machine's pkg-config, reading the sysroot's files: also where a
# Debian package build names the architecture's own pkg-config, which the
# sysroot does not need.
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "pkg-config, reading the sysroot's files" FORCE)
set(ENV{PKG_CONFIG_LIBDIR}
  "${RAILSHOW_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:${RAILSHOW_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${RAILSHOW_SYSROOT}")

# qemu names its emulators by the GNU CPU, but for these two.
set(railshow_qemu ${railshow_GNU_CPU})
if(railshow_qemu MATCHES "^i[3-6]86$")
  set(railshow_qemu i386)
elseif(railshow_qemu STREQUAL "powerpc64le")
  set(railshow_qemu ppc64le)
endif()
# Cached, for scripts/cross to play the program with.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${railshow_qemu} -L "${RAILSHOW_SYSROOT}" CACHE STRING "qemu-user for the target")
