find_package(GTest REQUIRED)
include(GoogleTest)

# One test executable per file in tests/unit and tests/e2e. Every test also runs under AddressSanitizer
# and UBSan (label asan) unless its first line opts out, and the threaded ones under ThreadSanitizer
# when they opt in:
#   // labels: tsan            (also built by the ThreadSanitizer build)
#   // labels: no-asan         (not built by the AddressSanitizer build; say why on the next line)
#   // labels: slow            (its tests take many seconds each: started first, see below)
# The plain build builds every file.
# The test files' compile options, for them and for their shared header.
function(velunor_test_compile_options target)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set_target_properties(${target} PROPERTIES VELUNOR_NO_FUZZ_COVERAGE ON)
  # Line tables only for the test files themselves (the game's libraries keep their full debug
  # information): enough for a failure's or a sanitizer's stack, and it takes a third or more off
  # compiling them, most of every build. Nor are the test files optimised much (the game's
  # libraries are, as the game is): most of their compile time went to optimising gtest's
  # expansions, which then run once. gcc's -Og costs what -O0 does; clang's is -O1, which costs
  # nearly what -O2 does under the sanitizers, so clang gets -O0.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>
    $<$<CXX_COMPILER_ID:GNU>:-Og> $<$<CXX_COMPILER_ID:Clang>:-O0>)
  target_compile_definitions(${target} PRIVATE
    VELUNOR_BIN_DIR="${CMAKE_BINARY_DIR}"
    VELUNOR_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# Parsing gtest's header and the standard ones every test file uses was most of each test file's
# compile (gtest's alone about 1.5 s of 2.5): they are parsed once per build, into a precompiled
# header that every test target reuses.
add_library(velunor_test_pch STATIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/test_pch.cpp)
target_link_libraries(velunor_test_pch PRIVATE velunor_game GTest::gtest)
velunor_test_compile_options(velunor_test_pch)
target_precompile_headers(velunor_test_pch PRIVATE
  <gtest/gtest.h> <algorithm> <filesystem> <fstream> <set> <string> <thread> <vector>)

function(velunor_add_test_dir dir kind)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${dir}/*.cpp)
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    file(STRINGS ${src} first_line LIMIT_COUNT 1)
    set(labels ${kind})
    set(extra "")
    if(first_line MATCHES "^// labels:(.*)$")
      separate_arguments(extra UNIX_COMMAND "${CMAKE_MATCH_1}")
    endif()
    if(NOT "no-asan" IN_LIST extra)
      list(APPEND extra asan)
    endif()
    list(REMOVE_ITEM extra no-asan)
    # A parallel run starts the costliest tests first, so that none is left running alone at its end
    # (a fresh build folder has no timings of its own): the files marked slow, then the end-to-end
    # files, then the unit files.
    set(cost 0)
    if("slow" IN_LIST extra)
      set(cost 100)
    elseif(kind STREQUAL "e2e")
      set(cost 10)
    endif()
    list(REMOVE_ITEM extra slow)
    list(REMOVE_DUPLICATES extra)
    list(APPEND labels ${extra})
    if(VELUNOR_ONLY_SANITIZED_TESTS)
      if(VELUNOR_SANITIZE STREQUAL "thread" AND NOT "tsan" IN_LIST labels)
        continue()
      endif()
      if(VELUNOR_SANITIZE STREQUAL "address" AND NOT "asan" IN_LIST labels)
        continue()
      endif()
    endif()
    set(target ${kind}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE velunor_game GTest::gtest GTest::gtest_main)
    velunor_test_compile_options(${target})
    target_precompile_headers(${target} REUSE_FROM velunor_test_pch)
    # A test that needs more than the game's libraries (its own reference renderer, say) adds them in
    # tests/<dir>/<name>.cmake, which sees `target`.
    include(${CMAKE_CURRENT_SOURCE_DIR}/tests/${dir}/${name}.cmake OPTIONAL)
    # Discovered tests take one label value only, so the labels are joined ("unit-tsan"); ctest -L
    # matches by regular expression, so -L tsan and -L unit both find it.
    string(REPLACE ";" "-" label_joined "${labels}")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${label_joined}" COST ${cost}
      DISCOVERY_TIMEOUT 30)
    if(kind STREQUAL "e2e")
      add_dependencies(${target} velunor demo_data xclose)
    endif()
    # Each unit binary also runs whole, shuffled and repeated: a test that passes only in a fresh
    # process fails there. Not in the sanitizer runs, which select by their labels.
    if(kind STREQUAL "unit")
      add_test(NAME ${target}_shuffled
        COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}> -P ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/run_shuffled.cmake)
      set_tests_properties(${target}_shuffled PROPERTIES LABELS "unit-shuffled")
    endif()
  endforeach()
endfunction()

# Asks an X window to close, as a window manager's close button does (for the SDL host's tests).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(xclose tests/tools/xclose.cpp)
target_link_libraries(xclose PRIVATE PkgConfig::X11)

velunor_add_test_dir(unit unit)
velunor_add_test_dir(e2e e2e)

# The data tools link velunor_data alone: no SDL, FreeType or fontconfig may reach them. The game
# links FreeType and fontconfig in whole but loads the maths library, so the check on it looking for
# that must fail (the check can see what it looks for).
find_program(LDD_PROGRAM ldd REQUIRED)
set(linkage_check ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/check_linkage.cmake)
add_test(NAME tools_linkage
  COMMAND ${CMAKE_COMMAND} -DLDD=${LDD_PROGRAM} "-DBINARIES=$<TARGET_FILE:quvpack>;$<TARGET_FILE:demo_texts>"
  -P ${linkage_check})
add_test(NAME tools_linkage_sees_sdl
  COMMAND ${CMAKE_COMMAND} -DLDD=${LDD_PROGRAM} -DBINARIES=$<TARGET_FILE:velunor> "-DFORBIDDEN=libm\\."
  -P ${linkage_check})
set_tests_properties(tools_linkage_sees_sdl PROPERTIES
  PASS_REGULAR_EXPRESSION "forbidden libraries loaded:[ \n]+velunor:[ \n]+libm\\.so")
set_tests_properties(tools_linkage tools_linkage_sees_sdl PROPERTIES LABELS "unit-asan")
# The game links no SDL: the window host and the audible disc load it when they first need it.
add_test(NAME game_links_no_sdl
  COMMAND ${CMAKE_COMMAND} -DLDD=${LDD_PROGRAM} -DBINARIES=$<TARGET_FILE:velunor> -DFORBIDDEN=libSDL2
  -P ${linkage_check})
set_tests_properties(game_links_no_sdl PROPERTIES LABELS "unit-asan")

# The layers' link check on planted calls: beside graphics' objects, a call up to the field must stop
# the link with the undefined reference, and a call down to the frame services must link.
velunor_layer_check(layer_check_planted_upward graphics ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/planted_upward_call.cpp)
velunor_layer_check(layer_check_planted_downward graphics
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/planted_downward_call.cpp)
foreach(direction upward downward)
  set_target_properties(layer_check_planted_${direction} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  add_test(NAME layer_check_planted_${direction}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_check_planted_${direction})
  # Both build the same libraries: one at a time, so two makes never write one file.
  set_tests_properties(layer_check_planted_${direction} PROPERTIES LABELS unit RESOURCE_LOCK build_tree)
endforeach()
set_tests_properties(layer_check_planted_upward PROPERTIES
  PASS_REGULAR_EXPRESSION "undefined (reference to .|symbol: )FieldTick\\(\\)")
# The layers the objects show: no upward (folder, symbol) link and no symbol cycle across folders.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers_of_the_objects
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/layers.py --check ${CMAKE_BINARY_DIR})
set_tests_properties(layers_of_the_objects PROPERTIES LABELS unit)
