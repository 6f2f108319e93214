# The demo's message, schedule and list files (demo/texts/), converted by demo_texts and packed.
add_executable(demo_texts ${CMAKE_CURRENT_LIST_DIR}/demo_texts.cpp)
target_link_libraries(demo_texts PRIVATE velunor_data)

set(DEMO_TEXT_DIR ${CMAKE_SOURCE_DIR}/demo/texts)
set(DEMO_TEXT_OUT ${CMAKE_BINARY_DIR}/demo_staging/texts)
# member name, mode, source
set(DEMO_TEXTS
  P_MAIN.MSG msg P_MAIN.msg.txt
  TW_DEMO.MSG msg TW_DEMO.msg.txt
  P_SCHED.DAT schedule P_SCHED.txt
  FAMILY.MSG msg FAMILY.msg.txt)
# The prologue's texts.
list(APPEND DEMO_TEXTS START.MSG msg START.msg.txt OP01.MSG msg OP01.msg.txt OP11.MSG msg OP11.msg.txt)
# The texts of the gallery's text and wait scenes and of the endings' replay.
list(APPEND DEMO_TEXTS GR_TEXT.MSG msg GR_TEXT.msg.txt)
# The gallery's picture scenes (GR_SAKI ... GR_KAO).
list(APPEND DEMO_TEXTS GRPIC.MSG msg GRPIC.msg.txt)
set(DEMO_TEXT_FILES "")
list(LENGTH DEMO_TEXTS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET DEMO_TEXTS ${i} member)
  list(GET DEMO_TEXTS ${j} mode)
  list(GET DEMO_TEXTS ${k} source)
  add_custom_command(
    OUTPUT ${DEMO_TEXT_OUT}/${member}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_TEXT_OUT}
    COMMAND demo_texts ${mode} ${DEMO_TEXT_DIR}/${source} ${DEMO_TEXT_OUT}/${member}
    DEPENDS demo_texts ${DEMO_TEXT_DIR}/${source}
    COMMENT "Converting the demo's ${member}"
    VERBATIM)
  list(APPEND DEMO_TEXT_FILES ${DEMO_TEXT_OUT}/${member})
  set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${DEMO_TEXT_OUT}/${member} ${member})
endforeach()
# The list file is loaded and never read: its bytes go in as they are.
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${DEMO_TEXT_DIR}/DEMO.LST DEMO.LST)
add_custom_target(demo_texts_files DEPENDS ${DEMO_TEXT_FILES})
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_DEPENDS demo_texts_files)
# The list sequence's file: loaded, never read.
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${DEMO_TEXT_DIR}/PL123.LST PL123.LST)
# The prologue's list, loaded and never read like the other.
set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${DEMO_TEXT_DIR}/PL5_3.LST PL5_3.LST)
