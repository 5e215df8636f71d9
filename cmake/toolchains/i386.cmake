# Debian i386 (32-bit x86): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH i386)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RAILSHOW_CROSS_GNU_TYPE i686-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(RAILSHOW_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
