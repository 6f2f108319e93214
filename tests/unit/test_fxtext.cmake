# The text test checks the drawn cells against FreeType's own rendering of each glyph.
target_link_libraries(${target} PRIVATE PkgConfig::FREETYPE)
