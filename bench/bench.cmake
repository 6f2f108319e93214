# Benchmarks (Google Benchmark); run them from the build folder, e.g. ./bench_lzss.
find_package(benchmark REQUIRED)
add_executable(bench_lzss ${CMAKE_CURRENT_LIST_DIR}/bench_lzss.cpp)
target_link_libraries(bench_lzss PRIVATE velunor_game benchmark::benchmark ZLIB::ZLIB)
target_compile_definitions(bench_lzss PRIVATE VELUNOR_DEMO_DIR="${VELUNOR_DEMO_DIR}")
include(${CMAKE_CURRENT_LIST_DIR}/present.cmake)
# Two threads waking 60 times a second: the floor under the idle window's CPU share (measure.py).
add_executable(idle_floor ${CMAKE_CURRENT_LIST_DIR}/idle_floor.cpp)
target_link_libraries(idle_floor PRIVATE Threads::Threads)
