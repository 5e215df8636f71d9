# Debian s390x (64-bit IBM Z, big-endian): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(RAILSHOW_CROSS_GNU_TYPE s390x-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(RAILSHOW_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
