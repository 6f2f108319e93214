# The demo disc: a few short synthesised tracks in <demo>/Music/.
add_executable(make_tracks ${CMAKE_CURRENT_LIST_DIR}/make_tracks.cpp)
set(DEMO_TRACKS "")
foreach(n 02 03 04 05 06 07 08 09 10 11 12)
  list(APPEND DEMO_TRACKS ${VELUNOR_DEMO_DIR}/Music/Track${n}.wav)
endforeach()
add_custom_command(
  OUTPUT ${DEMO_TRACKS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUNOR_DEMO_DIR}/Music
  COMMAND make_tracks ${VELUNOR_DEMO_DIR}/Music
  DEPENDS make_tracks
  COMMENT "Synthesising the demo disc's tracks")
add_custom_target(demo_tracks DEPENDS ${DEMO_TRACKS})
add_dependencies(demo_data demo_tracks)
