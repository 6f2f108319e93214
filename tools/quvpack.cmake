# The archive packer.
add_executable(quvpack ${CMAKE_CURRENT_LIST_DIR}/quvpack.cpp)
target_link_libraries(quvpack PRIVATE velunor_data)
