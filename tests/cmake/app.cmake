# The analysis program's process tests (scripted dialogues through trevana-drive), its window
# test (the real window under Xvfb) and its benchmark.
file(GLOB APP_DRIVE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/process/app/*.drive)
foreach(script ${APP_DRIVE_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME app_${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/process/app/run_app.sh $<TARGET_FILE:trevana-drive> ${script} 0)
  set_tests_properties(app_${name} PROPERTIES LABELS process TIMEOUT 300)
endforeach()

file(GLOB APP_WINDOW_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/window/app_*.sh)
foreach(test ${APP_WINDOW_TESTS})
  get_filename_component(name ${test} NAME_WE)
  add_test(NAME window_${name}
    COMMAND sh ${test} $<TARGET_FILE:trevana> $<TARGET_FILE:trevana-drive>)
  set_tests_properties(window_${name} PROPERTIES LABELS window TIMEOUT 300
    ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/window/tsan_mesa.supp")
endforeach()

# CPU use at every wait of the dialogue (headless), from /proc.
add_test(NAME app_idle_waits
  COMMAND ${CMAKE_SOURCE_DIR}/tests/process/app/idle_waits.py $<TARGET_FILE:trevana-drive>
          $<IF:$<STREQUAL:${TREVANA_SANITIZE},>,2,100>)
# The idle measurement must not share the machine with another test.
set_tests_properties(app_idle_waits PROPERTIES LABELS process TIMEOUT 300 RUN_SERIAL TRUE)
