# The font test checks the rasteriser's cells against FreeType's own rendering of each glyph.
target_link_libraries(${target} PRIVATE PkgConfig::FREETYPE)
