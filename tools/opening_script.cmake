# The opening script's assembler (opasm, over the opening's opcode table alone) and the demo opening:
# demo/scripts/OPEN_SUB.ops -> <build>/opening/OPEN_SUB.DAT (apart from the event scripts), packed as OPEN_SUB.DAT.
add_executable(opasm ${CMAKE_CURRENT_LIST_DIR}/opasm.cpp)
target_link_libraries(opasm PRIVATE velunor_script_data)
set(opening_out ${CMAKE_BINARY_DIR}/opening/OPEN_SUB.DAT)
set(opening_src ${CMAKE_SOURCE_DIR}/demo/scripts/OPEN_SUB.ops)
add_custom_command(
  OUTPUT ${opening_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/opening
  COMMAND opasm ${opening_src} ${opening_out}
  DEPENDS opasm ${opening_src}
  COMMENT "Assembling OPEN_SUB.DAT"
  VERBATIM)
add_custom_target(demo_opening_script ALL DEPENDS ${opening_out})
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${opening_out} OPEN_SUB.DAT)
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_DEPENDS demo_opening_script)

# The opening's and the gallery's message files.
set(opening_texts_out ${CMAKE_BINARY_DIR}/demo_staging/texts)
set(opening_text_files "")
foreach(pair "OP02.MSG;OP02.msg.txt" "GR.MSG;GR.msg.txt")
  list(GET pair 0 member)
  list(GET pair 1 source)
  add_custom_command(
    OUTPUT ${opening_texts_out}/${member}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${opening_texts_out}
    COMMAND demo_texts msg ${CMAKE_SOURCE_DIR}/demo/texts/${source} ${opening_texts_out}/${member}
    DEPENDS demo_texts ${CMAKE_SOURCE_DIR}/demo/texts/${source}
    COMMENT "Converting the demo's ${member}"
    VERBATIM)
  list(APPEND opening_text_files ${opening_texts_out}/${member})
  set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${opening_texts_out}/${member} ${member})
endforeach()
add_custom_target(demo_opening_texts DEPENDS ${opening_text_files})
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_DEPENDS demo_opening_texts)
