# Screen modes and text output: the golden-image tests find their expected PNG files here.
if(TARGET unit_screen)
  target_compile_definitions(unit_screen PRIVATE
    SCREEN_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/unit/screen/golden")
endif()
