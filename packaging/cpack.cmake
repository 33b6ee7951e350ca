# SPDX-License-Identifier: MIT
# Packages, made in the build directory:
# - cpack -G DEB: two Debian packages from the install components,
#   d88cut_VERSION_ARCH.deb (component commands) and
#   libdiskimage-dev_VERSION_ARCH.deb (component dev), the second without a
#   dependency on the first.  Both are stripped (packaging/strip.cmake);
#   there is no -dbgsym package.
# - cpack --config CPackSourceConfig.cmake: d88cut-VERSION.tar.gz, the
#   source tree without version control, build trees or scratch files.
# Every run records the SHA-256 of what it made in SHA256SUMS beside it.
# The version of every package is the one of project().

set(CPACK_PACKAGE_NAME d88cut)
set(CPACK_PACKAGE_VENDOR "the d88cut developers")
set(CPACK_PACKAGE_CONTACT "${D88CUT_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_COMPONENTS_ALL commands dev)
# Directories made for the packages are rwxr-xr-x whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Read by packaging/strip.cmake.
set(CPACK_D88CUT_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/strip.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/sha256sums.cmake)

# ---- Debian -----------------------------------------------------------------
# No Homepage field: the project has no web site.  The first line of each
# description is the package's synopsis.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# VERSION-1: the first package of this version, as changelog.Debian says.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${D88CUT_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_COMMANDS_PACKAGE_NAME d88cut)
set(CPACK_DEBIAN_COMMANDS_PACKAGE_SECTION utils)
# The dependencies come from the shared libraries the programs link, and
# libarchive, which they load when they first meet an archive
# (tool/archive_libarchive.cc) and so do not link: the package of the
# library found, at the version the build requires (both in
# cmake/archives.cmake).
set(CPACK_DEBIAN_COMMANDS_PACKAGE_SHLIBDEPS ON)
if(D88CUT_ARCHIVES)
  set(CPACK_DEBIAN_COMMANDS_PACKAGE_DEPENDS
      "${D88CUT_LIBARCHIVE_PACKAGE} (>= ${D88CUT_LIBARCHIVE_VERSION})")
endif()
set(CPACK_DEBIAN_COMMANDS_DESCRIPTION
"cut the data files out of D88 floppy-disk images
d88cut lists the floppy-disk images in a D88 file, recognises two disks
of one set, Disk A and Disk B, by the label of their boot records, and cuts
six data files out of Disk A into the current directory. A piece that
breaks off is padded with zeros, and a warning says so.
d88info shows what each image holds, whether each piece reads in full, and
where an image departs from the usual layout.
Both also read raw 2D images (a .2d file of 327,680 bytes), ImageDisk
(.imd) and HFE (.hfe) files, and the disk images inside zip, LZH, 7z and
tar archives.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libdiskimage-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
"read-only C++ library for D88 floppy-disk image files
diskimage reads the images of a D88 file, a raw 2D image, an ImageDisk
file or an HFE file: each image's header, its tracks and their sectors by
ID, and spans of sectors across tracks, and reports short and missing data
as results, never by exceptions. It uses the C++ standard library only.
This package holds the static library, its header, a CMake package
(find_package(diskimage), then link diskimage::diskimage) and a pkg-config
file (pkg-config --cflags --libs diskimage).")

# ---- Source tarball ---------------------------------------------------------
# Every file of the source tree but these: version control, build trees
# (build*/, as .gitignore has them, and out/), what npm installs, editor
# and patch leftovers.  The first three are anchored at the source directory,
# whose path may hold any character: each one that means something in a
# regular expression is escaped.  CPACK_VERBATIM_VARIABLES writes every value
# into CPackConfig.cmake and CPackSourceConfig.cmake as it stands here, so
# that cpack reads back the same regular expressions (without it a
# backslash would be taken away a second time, and a checkout whose path
# holds a '.' would put .git/ into the tarball).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME d88cut-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" d88cut_source_re
       "${CMAKE_CURRENT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${d88cut_source_re}/\\.git(/|$)"
    "^${d88cut_source_re}/build[^/]*/"
    "^${d88cut_source_re}/out/"
    "/node_modules/"
    "/_CPack_Packages/"
    "~$" "\\.sw[op]$" "/\\.#" "/#[^/]*#$" "\\.orig$" "\\.rej$"
    "/\\.DS_Store$")

include(CPack)
