# The demo data set's archive, <build>/demo/qor1.quv (target demo_archive, part of demo_data).
#
# The shared pictures are drawn by demo_pictures (tools/demo_pictures.cpp) and the maps converted from
# the ASCII art in demo/maps/ by demo_map (tools/demo_map.cpp), into <build>/demo_staging/. Every
# member is then copied under its member name into <build>/demo_staging/pack/ and packed with quvpack.
#
# Adding members from another tools/*.cmake (any file, in any order: the pack command is made after
# every tools/*.cmake has been read):
#
#   set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS <file path> <member name>)
#   set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_DEPENDS <target that writes the file>)
#
# e.g. a script assembler adding "OPEN_SUB.DAT":
#
#   add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/scripts/OPEN_SUB.DAT COMMAND ... DEPENDS ...)
#   add_custom_target(demo_scripts DEPENDS ${CMAKE_BINARY_DIR}/scripts/OPEN_SUB.DAT)
#   set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS
#                ${CMAKE_BINARY_DIR}/scripts/OPEN_SUB.DAT OPEN_SUB.DAT)
#   set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_DEPENDS demo_scripts)
#
# The member name is the name the game opens, in the letter case the game uses (the archive stores it
# upper-cased); "\" in it makes a folder. The file path is absolute. Do not add the same member twice.

add_executable(demo_pictures ${CMAKE_CURRENT_LIST_DIR}/demo_pictures.cpp)
add_executable(demo_map ${CMAKE_CURRENT_LIST_DIR}/demo_map.cpp)

set(DEMO_STAGING ${CMAKE_BINARY_DIR}/demo_staging)

# The shared pictures, as the game names them.
set(DEMO_PICTURES
  Mouse.BMP FRAME.BMP moji.bmp map_b.BMP map2_s.bmp map_data.BMP map_dat2.bmp dog.BMP
  c_sin.BMP c_yuma.BMP c_rumi.BMP c_saori.BMP c_hito.BMP c_saki.BMP c_maki.BMP c_sae.BMP
  c_mk2.BMP c_yum2.BMP c_qor.BMP c_kaori.BMP c_rina.BMP c_oyaj.BMP
  # What the event scripts' tables name: full-screen and place pictures, layers, sprite sheets.
  H01.BMP H05.BMP H06.BMP H13.BMP H14.BMP H15.BMP H16.BMP H17.BMP
  H19.BMP H21.BMP H23.BMP H29.BMP H30.BMP H32.BMP H33.BMP H34.BMP
  H35.BMP H36.BMP H37.BMP H70.BMP H18.BMP H08.BMP H09.BMP H07.BMP
  H24.BMP H39.BMP H04.BMP H22.BMP H12.BMP H20.BMP H38.BMP H27.BMP
  H26.BMP H31.BMP H10.BMP H03.BMP H02.BMP H28.BMP H11.BMP H25.BMP
  H58.BMP H62.BMP H65.BMP H56.BMP H51.BMP H55.BMP H54.BMP H52.BMP
  H43.BMP QOR02A.BMP MC01.BMP MC02.BMP MA30_A.BMP MA30_B.BMP MC06.BMP MC07.BMP
  MC08.BMP MC09.BMP MC10.BMP MC11.BMP MC12.BMP MC30.BMP MC14.BMP SK04.BMP
  MC16.BMP MC17.BMP MC39.BMP MC20.BMP MC21.BMP MC22.BMP MC23.BMP MC24.BMP
  WAKU.BMP K05_B.BMP MC27.BMP MC28.BMP MC13.BMP MC31.BMP MC32.BMP MC33.BMP
  MC80.BMP MC33A.BMP MC36.BMP MC37.BMP MC38.BMP MC40.BMP MC41.BMP MC42.BMP
  MC43.BMP SK04A.BMP MC45.BMP MC82.BMP RN16.BMP SIN30A.BMP EN02B.BMP EN02.BMP
  MA01.BMP MA02.BMP MA30A_A.BMP MA30B_B.BMP MA30C.BMP MA06.BMP MA07.BMP MA08.BMP
  MA09.BMP MA10.BMP MA11.BMP MA12.BMP MA14.BMP MA16.BMP MA17.BMP MA39.BMP
  MA20.BMP MA21.BMP MA22.BMP MA23.BMP MA24.BMP MA27.BMP MA28.BMP MA13.BMP
  MA30.BMP MA31.BMP MA32.BMP MA33.BMP MA33A.BMP MA36.BMP MA37.BMP MA38.BMP
  MA41.BMP MA42.BMP MA43.BMP MA45.BMP MA82.BMP
  GMF.BMP MENUE1.BMP MENUE2.BMP MENUE3.BMP MENUE4.BMP MENUE5.BMP)
# The gallery's picture scenes: two full-screen pictures and a sheet of animation cels.
list(APPEND DEMO_PICTURES GP_ROOM.BMP GP_DUSK.BMP GP_CELS.BMP)
list(APPEND DEMO_PICTURES FONT.BMP)
list(APPEND DEMO_PICTURES TITLE.BMP)
list(APPEND DEMO_PICTURES PRO.BMP T01A.BMP OP01.BMP OP01D.BMP OP01C.BMP OP02.BMP OP02A.BMP OP05.BMP OP03.BMP
  OP03A.BMP OP07.BMP OP07A.BMP OP07B.BMP OP09.BMP OP10.BMP OP10A.BMP OP11A.BMP OP300.BMP OP01A.BMP OP01B.BMP
  FLASH_.BMP OP01D_AN.BMP OP01C_AN.BMP OP02_AN.BMP OP02A_AN.BMP OP03_AN.BMP OP03A_AN.BMP OP07_AN.BMP
  OP07A_AN.BMP OP09_AN.BMP OP10_AN.BMP OP10A_AN.BMP OP300_AN.BMP OP300_A2.BMP OP05_AN1.BMP OP05_AN2.BMP
  SK1.BMP)
set(DEMO_PICTURE_FILES "")
foreach(p ${DEMO_PICTURES})
  list(APPEND DEMO_PICTURE_FILES ${DEMO_STAGING}/${p})
  set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${DEMO_STAGING}/${p} ${p})
endforeach()
add_custom_command(
  OUTPUT ${DEMO_PICTURE_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGING}
  COMMAND demo_pictures ${DEMO_STAGING}
  DEPENDS demo_pictures
  COMMENT "Drawing the demo pictures"
  VERBATIM)

# The three maps: the two towns and the country between them.
set(DEMO_MAP_DIR ${CMAKE_SOURCE_DIR}/demo/maps)
foreach(n 1 2 3)
  set(out ${DEMO_STAGING}/qor1_${n}.map)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_STAGING}
    COMMAND demo_map ${out} ${DEMO_MAP_DIR}/legend.txt ${DEMO_MAP_DIR}/qor1_${n}.txt
    DEPENDS demo_map ${DEMO_MAP_DIR}/legend.txt ${DEMO_MAP_DIR}/qor1_${n}.txt
    COMMENT "Converting the demo map qor1_${n}.map"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VELUNOR_DEMO_MEMBERS ${out} qor1_${n}.map)
endforeach()

# Made once every tools/*.cmake has added its members. The members are staged by one CMake script
# (written here), not by a copy command each: those were some 500 processes, and nearly all of the
# archive's build time.
function(velunor_demo_pack)
  get_property(members GLOBAL PROPERTY VELUNOR_DEMO_MEMBERS)
  get_property(extra_depends GLOBAL PROPERTY VELUNOR_DEMO_DEPENDS)
  set(pack ${DEMO_STAGING}/pack)
  set(stage_script ${DEMO_STAGING}/stage_members.cmake)
  set(script "file(REMOVE_RECURSE \"${pack}\")\nfile(MAKE_DIRECTORY \"${pack}\" \"${VELUNOR_DEMO_DIR}\")\n")
  set(files "")
  set(names "")
  list(LENGTH members count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET members ${i} file)
    list(GET members ${j} name)
    string(REPLACE "\\" "/" staged "${name}")
    get_filename_component(staged_dir ${pack}/${staged} DIRECTORY)
    string(APPEND script "file(MAKE_DIRECTORY \"${staged_dir}\")\n"
                         "file(COPY_FILE \"${file}\" \"${pack}/${staged}\")\n")
    list(APPEND files ${file})
    list(APPEND names ${name})
  endforeach()
  file(CONFIGURE OUTPUT ${stage_script} CONTENT "${script}" @ONLY)
  add_custom_command(
    OUTPUT ${VELUNOR_DEMO_DIR}/qor1.quv
    COMMAND ${CMAKE_COMMAND} -P ${stage_script}
    COMMAND ${CMAKE_COMMAND} -E chdir ${pack} $<TARGET_FILE:quvpack> ${VELUNOR_DEMO_DIR}/qor1.quv ${names}
    WORKING_DIRECTORY ${DEMO_STAGING}
    DEPENDS quvpack ${files} ${extra_depends} ${stage_script}
    COMMENT "Packing the demo qor1.quv"
    VERBATIM)
  add_custom_target(demo_archive DEPENDS ${VELUNOR_DEMO_DIR}/qor1.quv)
  add_dependencies(demo_data demo_archive)
endfunction()
cmake_language(DEFER CALL velunor_demo_pack)
