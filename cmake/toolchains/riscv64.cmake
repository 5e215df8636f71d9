# Debian riscv64 (64-bit RISC-V): Debian's cross compiler, qemu-user to run the results.
set(RAILSHOW_CROSS_ARCH riscv64)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(RAILSHOW_CROSS_GNU_TYPE riscv64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)
set(RAILSHOW_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
