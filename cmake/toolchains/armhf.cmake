# Debian armhf (32-bit ARM, hard float): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(RAILSHOW_CROSS_GNU_TYPE arm-linux-gnueabihf)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(RAILSHOW_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
