# SPDX-License-Identifier: MIT
# Hardening, included from CMakeLists.txt after the targets (D88CUT_HARDEN).
#
# Release builds of the two commands (every build type but Debug) get the
# platform's usual hardening: position-independent executables, the stack
# protector on functions with arrays, fortified libc calls (_FORTIFY_SOURCE=2
# needs optimisation, so Debug builds go without it) and, on Linux, full RELRO
# with immediate binding; and stack clash protection where the compiler has
# it.  (Control-flow protection is left out: Debian 12's C runtime objects and
# libstdc++.a lack it, so the linker would not mark the programs as using it.)
# The static libraries of this project that they link, directly or through
# another, are found from their link lists and compiled the same way, so a
# new library cannot be left out.  The sanitizer and fuzzer builds, Windows
# and WebAssembly are left as they are.
if(D88CUT_HARDEN AND NOT D88CUT_SANITIZE AND NOT D88CUT_FUZZ AND NOT WIN32
   AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  include(CheckCXXCompilerFlag)
  check_pie_supported(LANGUAGES CXX)
  set(d88cut_hardening_flags -fstack-protector-strong)
  foreach(flag -fstack-clash-protection)
    string(MAKE_C_IDENTIFIER "D88CUT_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND d88cut_hardening_flags ${flag})
    endif()
  endforeach()
  # Appends to the list named `out` the static libraries of this project that
  # `target` links, and theirs in turn.
  function(d88cut_static_libraries target out)
    set(found ${${out}})
    get_target_property(libs ${target} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(aliased)
        set(lib ${aliased})
      endif()
      get_target_property(type ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported
         AND NOT lib IN_LIST found)
        list(APPEND found ${lib})
        d88cut_static_libraries(${lib} found)
      endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
  endfunction()
  set(d88cut_hardened d88cut d88info)
  d88cut_static_libraries(d88cut d88cut_hardened)
  d88cut_static_libraries(d88info d88cut_hardened)
  message(STATUS "Hardened: ${d88cut_hardened}")
  foreach(target IN LISTS d88cut_hardened)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE ${d88cut_hardening_flags}
      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endforeach()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    foreach(command d88cut d88info)
      target_link_options(${command} PRIVATE LINKER:-z,relro LINKER:-z,now)
    endforeach()
  endif()
endif()
