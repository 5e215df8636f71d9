# Debian mips64el (64-bit MIPS, little-endian): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH mips64el)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(RAILSHOW_CROSS_GNU_TYPE mips64el-linux-gnuabi64)
set(CMAKE_LIBRARY_ARCHITECTURE mips64el-linux-gnuabi64)
set(RAILSHOW_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
