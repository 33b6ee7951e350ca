// SPDX-License-Identifier: MIT
// The configuration of libarchive's readers for the two targets it is built
// for here (cmake/debian-source-libs.cmake): 64-bit Windows with Debian 12's
// MinGW-w64, and WebAssembly with Debian 12's Emscripten.  libarchive reads
// it in place of the config.h its configure writes (PLATFORM_CONFIG_H).
//
// Each value is what libarchive's own CMake configure (3.6.2, Debian 12)
// finds on that target, kept for the macros that the files compiled here
// consult; the features left out are left out on purpose: no crypto library
// (BCrypt on Windows), no ACL or extended attributes.  Character sets: the
// Windows code pages on Windows, the C library's iconv under Emscripten
// (musl's), which the walk needs to read LZH names as ISO-8859-1.  The four
// libraries' headers are those built beside it.  To check it after a new
// version of libarchive or of a toolchain, run that configure for the
// target and compare its config.h.

#ifndef D88CUT_LIBARCHIVE_CONFIG_H_
#define D88CUT_LIBARCHIVE_CONFIG_H_

#define __LIBARCHIVE_CONFIG_H_INCLUDED 1

// The compression libraries built beside libarchive.
#define HAVE_BZLIB_H 1
#define HAVE_LIBLZMA 1
#define HAVE_LZMA_H 1
#define HAVE_ZLIB_H 1

// The C library: the same on both targets.
#define HAVE_DECL_INT32_MAX 1
#define HAVE_DECL_INT32_MIN 1
#define HAVE_DECL_INT64_MAX 1
#define HAVE_DECL_INT64_MIN 1
#define HAVE_DECL_INTMAX_MAX 1
#define HAVE_DECL_INTMAX_MIN 1
#define HAVE_DECL_SIZE_MAX 1
#define HAVE_DECL_SSIZE_MAX 1
#define HAVE_DECL_UINT32_MAX 1
#define HAVE_DECL_UINT64_MAX 1
#define HAVE_DECL_UINTMAX_MAX 1
#define HAVE_EILSEQ 1
#define HAVE_ERRNO_H 1
#define HAVE_FCNTL_H 1
#define HAVE_INTTYPES_H 1
#define HAVE_LIMITS_H 1
#define HAVE_MBRTOWC 1
#define HAVE_MKSTEMP 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_UNISTD_H 1
#define HAVE_WCHAR_H 1
#define HAVE_WCRTOMB 1
#define HAVE_WCSCPY 1
#define HAVE_WCSLEN 1
#define HAVE_WCTOMB 1
#define HAVE_WMEMCMP 1
#define HAVE_WMEMCPY 1
#define HAVE_WMEMMOVE 1
#define ICONV_CONST
#define SIZEOF_INT 4
#define SIZEOF_LONG 4

#if defined(_WIN32)
// MinGW-w64, for Windows 10 and later.
#define HAVE_IO_H 1
#define HAVE_SYS_CDEFS_H 1
#define HAVE_SYS_UTIME_H 1
#define HAVE_WINCRYPT_H 1
#define _FILE_OFFSET_BITS 64
#define NTDDI_VERSION 0x0A000000
#define _WIN32_WINNT 0x0A00
#define WINVER 0x0A00
// The C library has no user or group ids.
#define gid_t short
#define id_t short
#define uid_t short
#elif defined(__EMSCRIPTEN__)
// Emscripten's C library, musl's.
#define HAVE_FCHMOD 1
#define HAVE_FCHOWN 1
#define HAVE_FUTIMENS 1
#define HAVE_ICONV 1
#define HAVE_ICONV_H 1
#define HAVE_LANGINFO_H 1
#define HAVE_NL_LANGINFO 1
#define HAVE_READDIR_R 1
#define HAVE_SYS_IOCTL_H 1
#define HAVE_UTIMENSAT 1
#else
#error "libarchive is configured here for MinGW-w64 and Emscripten only"
#endif

#endif  // D88CUT_LIBARCHIVE_CONFIG_H_
