# The minimal demo archive: the game's palette and cursor picture "Mouse.BMP", packed into
# <build>/demo/qor1.quv. The demo data builder grows the member list.
add_executable(demo_mouse_bmp ${CMAKE_CURRENT_LIST_DIR}/demo_mouse_bmp.cpp)

set(DEMO_ARCHIVE_SOURCES ${CMAKE_BINARY_DIR}/demo_archive_src)
add_custom_command(
  OUTPUT ${DEMO_ARCHIVE_SOURCES}/Mouse.BMP
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_ARCHIVE_SOURCES}
  COMMAND demo_mouse_bmp ${DEMO_ARCHIVE_SOURCES}/Mouse.BMP
  DEPENDS demo_mouse_bmp
  COMMENT "Drawing the demo Mouse.BMP")
add_custom_command(
  OUTPUT ${VELUNOR_DEMO_DIR}/qor1.quv
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUNOR_DEMO_DIR}
  COMMAND quvpack ${VELUNOR_DEMO_DIR}/qor1.quv Mouse.BMP
  WORKING_DIRECTORY ${DEMO_ARCHIVE_SOURCES}
  DEPENDS quvpack ${DEMO_ARCHIVE_SOURCES}/Mouse.BMP
  COMMENT "Packing the demo qor1.quv")
add_custom_target(demo_archive DEPENDS ${VELUNOR_DEMO_DIR}/qor1.quv)
add_dependencies(demo_data demo_archive)
