# SPDX-License-Identifier: MIT
# The install rules and the packages, included from CMakeLists.txt after
# the targets.
#
# cmake --install puts two components in place: commands (the two commands,
# their manual pages and bash completion) and dev (the reader as a static
# library with its header, a CMake package, so that another project can
# find_package(diskimage) and link diskimage::diskimage, and a pkg-config
# file).  packaging/files.txt lists the files of each, as its Debian package
# holds them; packaging/cpack.cmake makes those packages, and the source
# tarball.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
add_library(diskimage::diskimage ALIAS diskimage)
target_include_directories(diskimage PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS d88cut d88info RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT commands)
# One bash completion file defines both commands' completion; it goes in
# under each command's name, which is how bash-completion finds it.
foreach(command d88cut d88info)
  install(FILES packaging/bash-completion/d88cut.bash
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
          RENAME ${command} COMPONENT commands)
endforeach()

# The manual pages and the changelog as installed, written at build time into
# doc/ of the build tree: the pages' footer gets the version of project(),
# and where gzip is found (it is on every Debian system) both are compressed.
find_program(D88CUT_GZIP gzip)
set(d88cut_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
set(d88cut_doc_suffix "")
set(d88cut_gzip_arg "")
if(D88CUT_GZIP AND NOT WIN32)
  set(d88cut_doc_suffix .gz)
  set(d88cut_gzip_arg -DGZIP=${D88CUT_GZIP})
endif()
# The Debian packages' own changelog (changelog.Debian) has one entry, for the
# package of this version; the date is the time of configuring, or
# SOURCE_DATE_EPOCH where that is set.
set(D88CUT_DEBIAN_REVISION 1)
set(D88CUT_MAINTAINER "d88cut developers <d88cut@example.org>")
string(TIMESTAMP D88CUT_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/debian/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian @ONLY)
set(d88cut_docs)
foreach(doc ${CMAKE_CURRENT_SOURCE_DIR}/man/d88cut.1
            ${CMAKE_CURRENT_SOURCE_DIR}/man/d88info.1
            ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
            ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian)
  get_filename_component(name ${doc} NAME)
  set(version_arg "")
  if(name MATCHES "\\.1$")
    set(version_arg -DVERSION=${PROJECT_VERSION})
  elseif(name STREQUAL "CHANGELOG.md")
    set(name changelog)
  endif()
  set(out ${d88cut_doc_dir}/${name})
  add_custom_command(
    OUTPUT ${out}${d88cut_doc_suffix}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${d88cut_doc_dir}
    COMMAND ${CMAKE_COMMAND} -DIN=${doc} -DOUT=${out} ${version_arg}
            ${d88cut_gzip_arg}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/build_doc.cmake
    DEPENDS ${doc} packaging/build_doc.cmake
    COMMENT "Writing doc/${name}${d88cut_doc_suffix}")
  list(APPEND d88cut_docs ${out}${d88cut_doc_suffix})
endforeach()
add_custom_target(docs ALL DEPENDS ${d88cut_docs})
install(FILES ${d88cut_doc_dir}/d88cut.1${d88cut_doc_suffix}
              ${d88cut_doc_dir}/d88info.1${d88cut_doc_suffix}
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT commands)
foreach(component_package commands:d88cut dev:libdiskimage-dev)
  string(REPLACE ":" ";" pair ${component_package})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES packaging/debian/copyright
                ${d88cut_doc_dir}/changelog${d88cut_doc_suffix}
                ${d88cut_doc_dir}/changelog.Debian${d88cut_doc_suffix}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component})
  # What lintian is told to leave alone in this package, and why.
  configure_file(packaging/debian/lintian-overrides.in
                 ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides/${package} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides/${package}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          COMPONENT ${component})
endforeach()

install(TARGETS diskimage EXPORT diskimageTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(FILES diskimage/d88_reader.h diskimage/image_formats.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/diskimage COMPONENT dev)
set(D88CUT_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/diskimage)
install(EXPORT diskimageTargets NAMESPACE diskimage::
        DESTINATION ${D88CUT_PACKAGE_DIR} COMPONENT dev)
configure_package_config_file(packaging/diskimageConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/diskimageConfig.cmake
  INSTALL_DESTINATION ${D88CUT_PACKAGE_DIR})
# Before 1.0 a new minor version may change the reader's interface.
write_basic_package_version_file(
  ${CMAKE_CURRENT_BINARY_DIR}/diskimageConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/diskimageConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/diskimageConfigVersion.cmake
        DESTINATION ${D88CUT_PACKAGE_DIR} COMPONENT dev)
# The same for pkg-config: `pkg-config --cflags --libs diskimage`.
file(RELATIVE_PATH D88CUT_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     /prefix)
configure_file(packaging/diskimage.pc.in
               ${CMAKE_CURRENT_BINARY_DIR}/diskimage.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/diskimage.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

include(packaging/cpack.cmake)
