# Built-in glyph tables: tools/fontgen extracts the standard 8x8 and 8x16 code page 437 sets
# from the VGA BIOS image that the seabios package installs, checks them, and writes
# generated/glyph_data.inc, which runtime/screen/glyphs_tables.cpp includes.
add_executable(fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp)

set(TREVANA_VGA_ROMS
  /usr/share/seabios/vgabios-stdvga.bin
  /usr/share/seabios/vgabios-isavga.bin
  /usr/share/seabios/vgabios.bin
  CACHE STRING "VGA BIOS images searched for the built-in fonts, in order")

set(GLYPH_DATA ${CMAKE_BINARY_DIR}/generated/glyph_data.inc)
add_custom_command(
  OUTPUT ${GLYPH_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND fontgen ${GLYPH_DATA} ${TREVANA_VGA_ROMS}
  DEPENDS fontgen
  COMMENT "Extracting the VGA glyph tables from the seabios VGA BIOS"
  VERBATIM)
target_sources(runtime PRIVATE ${GLYPH_DATA})
