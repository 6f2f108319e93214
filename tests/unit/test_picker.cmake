target_link_libraries(${target} PRIVATE qscript_lib)
add_dependencies(${target} test_scripts)
