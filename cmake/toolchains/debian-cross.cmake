# Shared by the per-architecture toolchain files beside it: Debian's cross
# compiler for the architecture, the target's own libraries from a sysroot that
# scripts/cross unpacks from Debian's packages into build/sysroots/<arch>, and
# qemu-user to run what is built, so that ctest runs the foreign tests as they
# are. The C library and the C++ runtime to build against come with the cross
# compiler; the sysroot holds the rest, and the same runtime for qemu to load.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${RAILSHOW_CROSS_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${RAILSHOW_CROSS_GNU_TYPE}-g++)

get_filename_component(railshow_sysroot
  "${CMAKE_CURRENT_LIST_DIR}/../../build/sysroots/${RAILSHOW_CROSS_ARCH}" ABSOLUTE)
set(railshow_libdirs
  "${railshow_sysroot}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}"
  "${railshow_sysroot}/lib/${CMAKE_LIBRARY_ARCHITECTURE}")

set(CMAKE_FIND_ROOT_PATH "${railshow_sysroot}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(lang C CXX)
  set(CMAKE_${lang}_STANDARD_INCLUDE_DIRECTORIES
    "${railshow_sysroot}/usr/include/${CMAKE_LIBRARY_ARCHITECTURE}" "${railshow_sysroot}/usr/include")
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
  "${railshow_sysroot}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:${railshow_sysroot}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${railshow_sysroot}")

set(CMAKE_CROSSCOMPILING_EMULATOR ${RAILSHOW_CROSS_QEMU} -L "${railshow_sysroot}")
