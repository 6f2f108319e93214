# The loader's BMP files are written at build time by ImageMagick and Pillow from a committed script.
set(bmp_fixture_dir ${CMAKE_BINARY_DIR}/fixtures/bmp)
if(NOT TARGET bmp_fixtures)
  add_custom_command(
    OUTPUT ${bmp_fixture_dir}/stamp
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/make_bmp_fixtures.py ${bmp_fixture_dir}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/make_bmp_fixtures.py
    COMMENT "Writing the BMP fixtures"
    VERBATIM)
  add_custom_target(bmp_fixtures DEPENDS ${bmp_fixture_dir}/stamp)
endif()
add_dependencies(${target} bmp_fixtures)
target_compile_definitions(${target} PRIVATE VELUNOR_BMP_FIXTURES="${bmp_fixture_dir}")
