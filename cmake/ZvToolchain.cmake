# Compiler launcher, linker and sanitizer settings shared by every target.
find_program(ZV_CCACHE ccache)
if(ZV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZV_CCACHE})
endif()

find_program(ZV_MOLD mold)
if(ZV_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Calls between a module's own functions bind inside the module: the loader then resolves far
# fewer symbols at start-up. Data (singletons, type information) stays shared across modules.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:LINKER:-Bsymbolic-functions>)

# Debug information is stored compressed: the test build's programs are large, and disk is not
# always plentiful where they are built.
add_link_options(LINKER:--compress-debug-sections=zlib)

# `$<LINK_LIBRARY:zv_keep_needed,lib>` links a library even when nothing refers to its symbols
# (the compiler driver links --as-needed).
set(CMAKE_LINK_LIBRARY_USING_zv_keep_needed "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_zv_keep_needed_SUPPORTED TRUE)

add_library(zv_options INTERFACE)
target_compile_options(zv_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
if(ZV_WERROR)
  target_compile_options(zv_options INTERFACE -Werror)
endif()
target_compile_definitions(zv_options INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)

if(ZV_SANITIZE)
  set(zv_san -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  add_compile_options(${zv_san})
  add_link_options(${zv_san})
  # The sanitizers' per-check data holds addresses; a position-independent program carries a
  # load-time relocation for each one, a third of every test program's size. Test programs are
  # linked at a fixed address instead (libraries stay position-independent).
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(ZV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZV_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Fuzzing finds faults the sanitizers report, so both run, on optimised code (as fast as
  # fuzzing wants it, with line tables for the reports) unless another build type is asked for.
  if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
