# Debian arm64 (64-bit ARM): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RAILSHOW_CROSS_GNU_TYPE aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(RAILSHOW_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
