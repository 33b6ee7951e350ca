# SPDX-License-Identifier: MIT
#
# Cross-build for 64-bit big-endian s390x Linux with Debian's
# g++-s390x-linux-gnu; qemu-user (qemu-s390x) runs the programs and the
# test suite:
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake -DD88CUT_TARGET_ROOT=DIR
#
# DIR holds Debian's s390x packages of libarchive and the libraries it
# needs, unpacked (cmake/linux-cross.cmake says what the options do).

set(CMAKE_SYSTEM_PROCESSOR s390x)
set(D88CUT_CROSS_TRIPLE s390x-linux-gnu)
set(D88CUT_CROSS_MULTIARCH s390x-linux-gnu)
set(D88CUT_CROSS_QEMU qemu-s390x)
set(D88CUT_CROSS_LOADER /lib/ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
