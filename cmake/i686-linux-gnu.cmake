# SPDX-License-Identifier: MIT
#
# Cross-build for 32-bit x86 Linux, where long and size_t are 32 bits, with
# Debian's g++-i686-linux-gnu:
#
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
#
# with Debian's i386 packages of libarchive and libstdc++6 installed beside
# the build machine's own (dpkg --add-architecture i386).  An x86-64 kernel
# that runs 32-bit programs runs the programs and the tests as they are;
# elsewhere qemu-user (qemu-i386) does (cmake/linux-cross.cmake).

set(CMAKE_SYSTEM_PROCESSOR i686)
set(D88CUT_CROSS_TRIPLE i686-linux-gnu)
set(D88CUT_CROSS_MULTIARCH i386-linux-gnu)
set(D88CUT_CROSS_QEMU qemu-i386)
set(D88CUT_CROSS_LOADER /lib/ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
