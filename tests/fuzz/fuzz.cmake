# libFuzzer targets (clang, VELUNOR_FUZZ=ON, usually with VELUNOR_SANITIZE=address) and the seed
# writer. Every tests/fuzz/fuzz_NAME.cpp is a target (fuzz_seeds.cpp writes their seeds, under NAME/);
# the names are written to <build>/fuzz_targets.txt, which tests/fuzz/run_all.sh runs.
file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
list(REMOVE_ITEM fuzz_sources ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.cpp)
set(VELUNOR_FUZZ_TARGETS "")
foreach(src ${fuzz_sources})
  get_filename_component(stem ${src} NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" name ${stem})
  list(APPEND VELUNOR_FUZZ_TARGETS ${name})
endforeach()
list(SORT VELUNOR_FUZZ_TARGETS)
string(REPLACE ";" "\n" fuzz_list "${VELUNOR_FUZZ_TARGETS}")
file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${fuzz_list}\n")

add_custom_target(fuzz_all)
foreach(name ${VELUNOR_FUZZ_TARGETS})
  add_executable(fuzz_${name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE velunor_game)
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_all fuzz_${name})
endforeach()
add_executable(fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.cpp)
target_link_libraries(fuzz_seeds PRIVATE velunor_game qscript_lib)
target_include_directories(fuzz_seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
add_dependencies(fuzz_all fuzz_seeds)
# It writes the seeds; no fuzzer links it.
set_target_properties(fuzz_seeds PROPERTIES VELUNOR_NO_FUZZ_COVERAGE ON)
# The interpreter's target runs its scripts over the demo data set.
target_compile_definitions(fuzz_script PRIVATE VELUNOR_BIN_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(fuzz_script demo_data)
# The opening's target and the targets that feed the game its own files make the game's screen over the demo data set.
foreach(name opening map picture save schedule)
  target_compile_definitions(fuzz_${name} PRIVATE VELUNOR_BIN_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(fuzz_${name} demo_data)
endforeach()
