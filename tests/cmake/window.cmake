# Window tests: the real freeglut window under Xvfb (each test starts its own server).
set(WINDOW_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/window)

# add_window_program(NAME SOURCES...): a small main routine on the runtime with the real
# window (window_glut) instead of the headless one.
function(add_window_program name)
  add_executable(${name} ${WINDOW_TEST_DIR}/window_main.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE window_glut runtime)
endfunction()

add_window_program(window_echo ${CMAKE_CURRENT_SOURCE_DIR}/process/driver/driver_echo.cpp)
add_window_program(window_errors ${WINDOW_TEST_DIR}/window_errors.cpp)
add_window_program(window_title ${WINDOW_TEST_DIR}/window_title.cpp)
add_window_program(window_mouse ${WINDOW_TEST_DIR}/window_mouse.cpp)
add_window_program(window_scaled ${WINDOW_TEST_DIR}/window_scaled.cpp)
add_window_program(window_keys ${WINDOW_TEST_DIR}/window_keys.cpp)
add_window_program(window_fullscreen ${WINDOW_TEST_DIR}/window_fullscreen.cpp)
add_drive_program(drive_fullscreen ${WINDOW_TEST_DIR}/window_fullscreen.cpp)
add_drive_program(drive_scaled ${WINDOW_TEST_DIR}/window_scaled.cpp)

# window_test(NAME SCRIPT ARGS...): runs tests/window/SCRIPT under its own Xvfb.
function(window_test name script)
  add_test(NAME ${name} COMMAND sh ${WINDOW_TEST_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS window TIMEOUT 240
    ENVIRONMENT "TSAN_OPTIONS=suppressions=${WINDOW_TEST_DIR}/tsan_mesa.supp")
endfunction()

window_test(window_opens_and_closes_with_a_box_open open_close.sh $<TARGET_FILE:window_errors>)
window_test(window_follows_screen_12 resize.sh $<TARGET_FILE:window_echo>)
window_test(window_screenshot_equals_driver_frame screenshot.sh $<TARGET_FILE:window_echo>
  $<TARGET_FILE:driver_echo> ${CMAKE_CURRENT_SOURCE_DIR}/process/driver)
window_test(window_error_box_answers_keys error_box.sh $<TARGET_FILE:window_errors>)
window_test(window_error_box_ctrl_break error_box_break.sh $<TARGET_FILE:window_errors>)
window_test(window_title_and_ctrl_break title_break.sh $<TARGET_FILE:window_title>
  $<TARGET_FILE:window_echo>)
window_test(window_fullscreen_letterbox fullscreen.sh $<TARGET_FILE:window_fullscreen>
  $<TARGET_FILE:drive_fullscreen> ${CMAKE_CURRENT_SOURCE_DIR}/process/driver)
window_test(window_pause_key pause_key.sh $<TARGET_FILE:window_keys>)
window_test(window_raw_mouse_motion raw_mouse.sh $<TARGET_FILE:window_mouse>)
window_test(window_stretched_by_texture scaled.sh $<TARGET_FILE:window_scaled>
  $<TARGET_FILE:drive_scaled> ${CMAKE_CURRENT_SOURCE_DIR}/process/driver)
window_test(window_idle_cpu idle.sh $<TARGET_FILE:window_echo>)
set_tests_properties(window_idle_cpu PROPERTIES RUN_SERIAL TRUE)
# Sanitizer builds slow every wake-up: there the idle figure is only reported.
if(NOT TREVANA_SANITIZE STREQUAL "")
  set_tests_properties(window_idle_cpu PROPERTIES ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${WINDOW_TEST_DIR}/tsan_mesa.supp;TREVANA_IDLE_LIMIT=100")
endif()
