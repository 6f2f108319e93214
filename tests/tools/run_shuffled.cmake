# Runs one unit test binary with its tests in a shuffled order, three times over, so that a test which
# passes only in a fresh process (state another test left behind, or its own from a run before) fails.
# The seed changes once a day and is printed, so a failure can be replayed; VELUNOR_SHUFFLE_SEED
# (1-99999) picks one.
#   cmake -DBINARY=<test binary> -P run_shuffled.cmake
if(DEFINED ENV{VELUNOR_SHUFFLE_SEED})
  set(seed "$ENV{VELUNOR_SHUFFLE_SEED}")
  if(NOT seed MATCHES "^[0-9]+$" OR seed LESS 1 OR seed GREATER 99999)
    message(FATAL_ERROR "VELUNOR_SHUFFLE_SEED must be a number from 1 to 99999, not \"${seed}\"")
  endif()
else()
  string(TIMESTAMP now "%s" UTC)
  math(EXPR seed "${now} / 86400 % 99999 + 1")
endif()
get_filename_component(name "${BINARY}" NAME)
set(args --gtest_shuffle --gtest_repeat=3 --gtest_random_seed=${seed} --gtest_brief=1)
string(REPLACE ";" " " shown "${args}")
message(STATUS "replay: ${name} ${shown}")
execute_process(COMMAND "${BINARY}" ${args} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${name} failed with its tests shuffled and repeated (seed ${seed}): ${result}")
endif()
