# The event-script assembler and disassembler (qscript), over the signature table alone, and the demo
# scripts it assembles: demo/scripts/NAME.qs -> <build>/scripts/NAME.DAT, packed as NAME.DAT. A day
# script that lies behind a main file is assembled against it: demo/scripts/NAME.main names the main
# file's NAME. A script that does not assemble fails the build.
add_library(qscript_lib STATIC ${CMAKE_CURRENT_LIST_DIR}/qscript/qscript.cpp)
target_include_directories(qscript_lib PUBLIC ${CMAKE_CURRENT_LIST_DIR}/qscript)
target_link_libraries(qscript_lib PUBLIC velunor_script_data)
add_executable(qscript ${CMAKE_CURRENT_LIST_DIR}/qscript/main.cpp)
target_link_libraries(qscript PRIVATE qscript_lib)

# velunor_assemble_scripts(<target> <source folder> <output folder> <pack: ON|OFF>)
function(velunor_assemble_scripts target src_dir out_dir pack)
  file(GLOB sources CONFIGURE_DEPENDS ${src_dir}/*.qs)
  set(outputs "")
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    set(out ${out_dir}/${name}.DAT)
    set(main_args "")
    set(main_deps "")
    if(EXISTS ${src_dir}/${name}.main)
      file(STRINGS ${src_dir}/${name}.main main_name LIMIT_COUNT 1)
      set(main_args --main ${out_dir}/${main_name}.DAT)
      set(main_deps ${out_dir}/${main_name}.DAT)
    endif()
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND qscript asm ${src} ${out} ${main_args}
      DEPENDS qscript ${src} ${main_deps}
      COMMENT "Assembling ${name}.DAT"
      VERBATIM)
    list(APPEND outputs ${out})
    if(pack)
      set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${out} ${name}.DAT)
    endif()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  if(pack)
    set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_DEPENDS ${target})
  endif()
endfunction()

velunor_assemble_scripts(demo_scripts ${CMAKE_SOURCE_DIR}/demo/scripts ${CMAKE_BINARY_DIR}/scripts ON)
velunor_assemble_scripts(test_scripts ${CMAKE_SOURCE_DIR}/tests/fixtures/scripts
  ${CMAKE_BINARY_DIR}/test_scripts OFF)
