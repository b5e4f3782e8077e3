# Screen modes and text output: the golden-image test reads and writes PNG files.
if(TARGET unit_screen)
  target_link_libraries(unit_screen PRIVATE PNG::PNG)
  target_compile_definitions(unit_screen PRIVATE
    SCREEN_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/unit/screen/golden")
endif()
