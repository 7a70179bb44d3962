# One way to build every module, program, test, benchmark and fuzz target.
#
#   zv_add_module(NAME Common TYPE SHARED|STATIC|PROGRAM [SOURCES ...] [DEPENDS ...] [PRIVATE_DEPENDS ...])
#     Sources default to every .cpp under src/ of the calling folder; the public headers
#     live under include/.
#   zv_hide_symbols(<target>)
#     A shared library exports only what is marked (port/visibility.h): its entry points, its
#     public API, what its own tests reach and the interfaces' type information. Inline functions
#     stay inside each library too: every user compiles its own copy.
#   zv_add_tests(NAME common_tests [DIR tests] [GUI] [EACH_CASE] [SOURCES ...] DEPENDS ...)
#     One test program per test folder; sources default to <DIR>/*_test.cpp. GUI programs
#     get a main that makes a widget application. See zv_register_tests for EACH_CASE.
#   zv_add_parted_module(NAME Kernel PREFIX kernel PARTS login ... DEPENDS ... [PRIVATE_DEPENDS ...]
#                        [TEST_DEPENDS ...] [GUI_TESTS]
#                        [STATIC_TESTS [SHARED_TESTS <test> ...] [TESTS_LOOK_INTO <module> ...]])
#     One shared library built from one folder per part, each with include/, src/ and
#     tests/<group>/ (one test program per group, <PREFIX>_<part>_<group>_tests). Sets
#     <PREFIX>_private_includes for targets that test the parts' private code. STATIC_TESTS:
#     the tests link the module's static form (zv_add_static_form), except the SHARED_TESTS,
#     which load the module itself by name and so reach only what it exports. TESTS_LOOK_INTO:
#     modules this one links whose internals its tests reach too (see zv_add_static_form).
#   zv_add_static_form(<module> [<linked module> ...])
#     <module>_static: the module's compiled objects once more as an archive, for the programs
#     that reach its internals (tests, fuzz programs, benchmarks). The module's internals
#     (ZV_TEST_API) are then hidden in its shared library. A program that links the static form
#     must get the shared library neither through what it links nor by loading it at run time
#     (both checked at configure time, the latter by the file's name in the tests' sources): the
#     module's code and static data would exist twice. The linked modules named after it (each
#     with a static form of its own) are linked in their static form instead of their shared
#     library, for tests that look into them as well.
#   zv_add_benchmark(NAME ... [APP CORE|GUI] SOURCES ... DEPENDS ...)
#     Links testing/side_by_side.h; APP gives a main that makes a (widget) application.
#     Every benchmark joins the target zv_benchmarks, which builds them all.
#   With ZV_CHECK_HEADERS, every public header of a module is also compiled alone (target
#   <module>_headers), so a header that leans on what its includer brought fails the build.
#   zv_add_fuzzer(NAME ... SOURCES ... CORPUS <folder> DEPENDS ...)
#     With ZV_FUZZ (clang), a libFuzzer program. Otherwise a program of the same name that
#     feeds the target every stored input of CORPUS, run as the test <NAME>_corpus: the
#     sanitizer build replays each corpus. Crash inputs found by fuzzing go into CORPUS.

set(ZV_PCH_HEADER ${CMAKE_CURRENT_LIST_DIR}/zv_pch.h)
set(ZV_PCH_CARRIER ${CMAKE_CURRENT_LIST_DIR}/pch_carrier.cpp)

# Every target reuses one of three precompiled headers, one for position-independent library
# code, one for libraries built with hidden symbols (a header compiled with visible symbols
# would keep every inline function of Qt exported) and one for executables, instead of
# writing its own (each is about 100 MB). clang refuses a header built with other
# definitions, so there every target keeps its own.
function(zv_use_pch target kind)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_precompile_headers(${target} PRIVATE ${ZV_PCH_HEADER})
    return()
  endif()
  if(TARGET ${target})
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM zv_pch_${kind})
  endif()
endfunction()

# The three carriers of the shared precompiled headers (GCC only), made once at the top of
# the tree so that their build folder does not depend on which module asks first.
function(zv_add_pch_carriers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  add_executable(zv_pch_exe ${ZV_PCH_CARRIER})
  set_target_properties(zv_pch_exe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  add_library(zv_pch_lib OBJECT ${ZV_PCH_CARRIER})
  add_library(zv_pch_lib_hidden OBJECT ${ZV_PCH_CARRIER})
  set_target_properties(zv_pch_lib_hidden PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  foreach(carrier zv_pch_exe zv_pch_lib zv_pch_lib_hidden)
    target_link_libraries(${carrier} PRIVATE Qt6::Core zv_options)
    target_precompile_headers(${carrier} PRIVATE ${ZV_PCH_HEADER})
  endforeach()
endfunction()

# One generated source per public header under `dirs`, compiled without the precompiled
# header (which would hide a missing include) and with what the module's users see.
function(zv_check_headers target)
  if(NOT ZV_CHECK_HEADERS OR target MATCHES "^zv_testing")  # test support is not for users
    return()
  endif()
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${dir} ${dir}/*.h)
    foreach(header ${headers})
      set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers/${header}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  if(sources)
    add_library(${target}_headers OBJECT ${sources})
    target_link_libraries(${target}_headers PRIVATE ${target} zv_options)
    set_target_properties(${target}_headers PROPERTIES DISABLE_PRECOMPILE_HEADERS ON UNITY_BUILD OFF)
  endif()
endfunction()

function(zv_add_module)
  cmake_parse_arguments(M "" "NAME;TYPE" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB_RECURSE M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  if(M_TYPE STREQUAL "PROGRAM")
    add_executable(${M_NAME} ${M_SOURCES})
  else()
    add_library(${M_NAME} ${M_TYPE} ${M_SOURCES})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
      target_include_directories(${M_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
      zv_check_headers(${M_NAME} ${CMAKE_CURRENT_SOURCE_DIR}/include)
    endif()
  endif()
  target_include_directories(${M_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPENDS} PRIVATE ${M_PRIVATE_DEPENDS} zv_options)
  if(TARGET Interfaces)  # every module above the platform layer sees the interfaces
    target_link_libraries(${M_NAME} PUBLIC Interfaces)
  endif()
  if(M_TYPE STREQUAL "PROGRAM")
    zv_use_pch(${M_NAME} exe)
  else()
    zv_use_pch(${M_NAME} lib)
  endif()
  if(M_TYPE STREQUAL "SHARED")
    set_target_properties(${M_NAME} PROPERTIES CXX_VISIBILITY_PRESET default)
  endif()
endfunction()

function(zv_hide_symbols target)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_property(GLOBAL APPEND PROPERTY ZV_HIDDEN_LIBRARIES ${target})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      zv_use_pch(${target} lib_hidden)
    endif()
  endif()
endfunction()

# A test program is one test: its cases share one start of the process, which (sanitizers,
# shared libraries, Qt) costs more than most cases. EACH_CASE makes each case a test of its own,
# for programs whose cases are long (the end-to-end scenarios). PROPERTIES: further test
# properties for every test the program holds.
function(zv_register_tests target)
  cmake_parse_arguments(R "EACH_CASE" "" "PROPERTIES" ${ARGN})
  if(R_EACH_CASE)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${R_PROPERTIES})
  else()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900 ${R_PROPERTIES})
  endif()
endfunction()

function(zv_add_tests)
  cmake_parse_arguments(T "GUI;EACH_CASE" "NAME;DIR" "SOURCES;DEPENDS;PROPERTIES" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR tests)
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}/*_test.cpp)
  endif()
  if(NOT T_SOURCES)
    return()  # a test folder that has no tests yet
  endif()
  set(T_MAIN zv_testing_main)
  if(T_GUI)
    set(T_MAIN zv_testing_main_gui)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPENDS} ${T_MAIN} GTest::gmock zv_options)
  zv_use_pch(${T_NAME} exe)
  set(each_case)
  if(T_EACH_CASE)
    set(each_case EACH_CASE)
  endif()
  zv_register_tests(${T_NAME} ${each_case} PROPERTIES ${T_PROPERTIES})
endfunction()

# The targets that `target` links, followed through every linked target's own links (a shared
# library's private links are loaded with it), through the link expressions this tree writes.
function(zv_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${current} ${property})
      if(items)
        list(APPEND links ${items})
      endif()
    endforeach()
    foreach(item ${links})
      if(item MATCHES "^\\$<TARGET_PROPERTY:([A-Za-z0-9_]+),LINK_LIBRARIES>$")
        get_target_property(items ${CMAKE_MATCH_1} LINK_LIBRARIES)
        list(APPEND queue ${items})
      elseif(item MATCHES "^\\$<FILTER:\\$<TARGET_PROPERTY:([A-Za-z0-9_]+),LINK_LIBRARIES>,EXCLUDE,([^>]+)>$")
        set(excluded "${CMAKE_MATCH_2}")
        get_target_property(items ${CMAKE_MATCH_1} LINK_LIBRARIES)
        list(FILTER items EXCLUDE REGEX "${excluded}")
        list(APPEND queue ${items})
      elseif(item MATCHES "^\\$<LINK_ONLY:([A-Za-z0-9_:]+)>$" OR item MATCHES "^\\$<LINK_LIBRARY:[A-Za-z0-9_]+,([A-Za-z0-9_:]+)>$")
        list(APPEND queue ${CMAKE_MATCH_1})
      else()
        list(APPEND queue ${item})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(zv_collect_targets dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    zv_collect_targets(${subdir} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Run once every folder has been read: writes `file`, one line per program, shared library and
# module file the build makes, `checked <file>` for a library built with hidden symbols and
# `linker <file>` for the others (the exports check reads it).
function(zv_list_binaries file)
  get_property(hidden GLOBAL PROPERTY ZV_HIDDEN_LIBRARIES)
  zv_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(lines)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" OR excluded)
      continue()
    endif()
    if(target IN_LIST hidden)
      string(APPEND lines "checked $<TARGET_FILE:${target}>\n")
    else()
      string(APPEND lines "linker $<TARGET_FILE:${target}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${lines}")
endfunction()

# Run once every folder has been read: no program or library has a module both in its static
# form and as the shared library.
function(zv_check_static_forms)
  get_property(modules GLOBAL PROPERTY ZV_STATIC_FORMS)
  zv_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    zv_link_closure(${target} closure)
    foreach(module ${modules})
      if(${module}_static IN_LIST closure AND ${module} IN_LIST closure)
        message(FATAL_ERROR "${target} links ${module}_static and, through what else it links, "
          "the shared ${module} too: its code and static data would exist twice. Link the shared "
          "library there (SHARED_TESTS), or drop what brings it.")
      endif()
    endforeach()
  endforeach()
endfunction()

function(zv_add_static_form module)
  add_library(${module}_static STATIC $<TARGET_OBJECTS:${module}>)
  set_target_properties(${module}_static PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${module}_static PUBLIC $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
  set(links $<TARGET_PROPERTY:${module},LINK_LIBRARIES>)
  if(ARGN)
    list(JOIN ARGN "|" inner)
    set(links "$<FILTER:${links},EXCLUDE,^(${inner})$>")
    list(TRANSFORM ARGN APPEND _static)
  endif()
  target_link_libraries(${module}_static PUBLIC ${links} ${ARGN})
  # Compiled once, for both: its internals stay hidden in the shared library.
  target_compile_definitions(${module} PRIVATE ZV_HIDE_TEST_API)
  get_property(modules GLOBAL PROPERTY ZV_STATIC_FORMS)
  if(NOT modules)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zv_check_static_forms)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZV_STATIC_FORMS ${module})
endfunction()

# A test program on a module's static form must not load the module's shared library by name
# either: its sources, and the fixtures they include from other folders, never name the file.
function(zv_refuse_loading_by_name test dir module)
  file(GLOB files ${dir}/*.cpp ${dir}/*.h)
  set(read)
  while(files)
    list(POP_FRONT files file)
    if(file IN_LIST read)
      continue()
    endif()
    list(APPEND read ${file})
    file(STRINGS ${file} loads REGEX "lib${module}\\.so")
    if(loads)
      message(FATAL_ERROR "${test} links the static form of ${module}, but ${file} loads its "
        "shared library by name: list the test in SHARED_TESTS (or move that test to a group of its own).")
    endif()
    get_filename_component(folder ${file} DIRECTORY)
    file(STRINGS ${file} includes REGEX "^#include \"\\.\\./")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      get_filename_component(included ${included} ABSOLUTE BASE_DIR ${folder})
      list(APPEND files ${included})
    endforeach()
  endwhile()
endfunction()

function(zv_add_parted_module)
  cmake_parse_arguments(P "GUI_TESTS;STATIC_TESTS" "NAME;PREFIX" "PARTS;DEPENDS;PRIVATE_DEPENDS;TEST_DEPENDS;SHARED_TESTS;TESTS_LOOK_INTO" ${ARGN})
  set(sources)
  set(public_includes)
  set(private_includes)
  foreach(part ${P_PARTS})
    set(part_dir ${CMAKE_CURRENT_SOURCE_DIR}/${part})
    if(EXISTS ${part_dir}/src)
      file(GLOB_RECURSE part_sources CONFIGURE_DEPENDS ${part_dir}/src/*.cpp)
      list(APPEND sources ${part_sources})
      list(APPEND private_includes ${part_dir}/src)
    endif()
    if(EXISTS ${part_dir}/include)
      list(APPEND public_includes ${part_dir}/include)
    endif()
  endforeach()
  if(NOT sources)
    return()  # no part has code yet
  endif()
  zv_add_module(NAME ${P_NAME} TYPE SHARED SOURCES ${sources}
    DEPENDS ${P_DEPENDS} PRIVATE_DEPENDS ${P_PRIVATE_DEPENDS})
  target_include_directories(${P_NAME} PUBLIC ${public_includes} PRIVATE ${private_includes})
  zv_check_headers(${P_NAME} ${public_includes})
  set(${P_PREFIX}_private_includes ${private_includes} PARENT_SCOPE)  # for the caller's fuzz targets

  set(gui)
  if(P_GUI_TESTS)
    set(gui GUI)
  endif()
  set(tested ${P_NAME})
  if(P_STATIC_TESTS)
    zv_add_static_form(${P_NAME} ${P_TESTS_LOOK_INTO})
    set(tested ${P_NAME}_static)
  endif()
  foreach(part ${P_PARTS})
    file(GLOB groups LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${part}/tests/*)
    foreach(group_dir ${groups})
      get_filename_component(group ${group_dir} NAME)
      set(test ${P_PREFIX}_${part}_${group}_tests)
      if(IS_DIRECTORY ${group_dir})
        set(module ${tested})
        if(test IN_LIST P_SHARED_TESTS)
          set(module ${P_NAME})
        elseif(P_STATIC_TESTS)
          zv_refuse_loading_by_name(${test} ${group_dir} ${P_NAME})
        endif()
        zv_add_tests(NAME ${test} DIR ${part}/tests/${group} ${gui} DEPENDS ${module} ${P_TEST_DEPENDS})
        if(TARGET ${test})
          target_include_directories(${test} PRIVATE ${private_includes})
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

function(zv_add_benchmark)
  cmake_parse_arguments(B "" "NAME;APP" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ZV_BENCHMARKS)
    return()
  endif()
  set(main benchmark::benchmark_main)
  if(B_APP STREQUAL "CORE")
    set(main zv_bench_main_core)
  elseif(B_APP STREQUAL "GUI")
    set(main zv_bench_main_gui)
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_DEPENDS} zv_bench ${main} zv_options)
  if(NOT TARGET zv_benchmarks)
    add_custom_target(zv_benchmarks)
  endif()
  add_dependencies(zv_benchmarks ${B_NAME})
endfunction()

function(zv_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;DEPENDS" ${ARGN})
  if(NOT F_CORPUS)
    message(FATAL_ERROR "${F_NAME}: a fuzz target needs the CORPUS folder of its stored inputs")
  endif()
  get_filename_component(corpus ${F_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "${F_NAME}: no corpus folder ${corpus}")
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_DEPENDS} zv_options)
  if(ZV_FUZZ)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${F_NAME} PRIVATE zv_fuzz_replay)
    zv_use_pch(${F_NAME} exe)
    add_test(NAME ${F_NAME}_corpus COMMAND ${F_NAME} ${corpus})
  endif()
endfunction()
