# The presentation benchmark: one presented frame against a plain copy and lookup of the same frame.
find_package(benchmark REQUIRED)
add_executable(bench_present ${CMAKE_CURRENT_LIST_DIR}/bench_present.cpp)
target_link_libraries(bench_present PRIVATE velunor_platform benchmark::benchmark)
