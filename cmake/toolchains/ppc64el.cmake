# Debian ppc64el (64-bit POWER, little-endian): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH ppc64el)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(RAILSHOW_CROSS_GNU_TYPE powerpc64le-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
set(RAILSHOW_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
