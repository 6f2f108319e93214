target_link_libraries(${target} PRIVATE qscript_lib)
