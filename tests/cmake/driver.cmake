# Process tests of the scripted driver: screen text, snapshots, exit codes, idle cost, latency.
set(DRIVER_TEST_DIR ${CMAKE_CURRENT_SOURCE_DIR}/process/driver)

add_drive_program(driver_echo ${DRIVER_TEST_DIR}/driver_echo.cpp)

function(driver_test name case)
  add_test(NAME ${name}
    COMMAND python3 ${DRIVER_TEST_DIR}/check_driver.py ${case} $<TARGET_FILE:driver_echo> ${DRIVER_TEST_DIR})
  set_tests_properties(${name} PROPERTIES LABELS process TIMEOUT 180)
endfunction()

driver_test(driver_screen_and_snapshot flow)
driver_test(driver_exit_codes codes)
driver_test(driver_idle_cpu_in_input idle)
driver_test(driver_key_echo_latency latency)
driver_test(driver_streamed_script stream)
# Measurements must not share the machine with another test's busy loop.
set_tests_properties(driver_idle_cpu_in_input driver_key_echo_latency PROPERTIES RUN_SERIAL TRUE)
# Sanitizer builds slow every wake-up: there the idle figure is only reported.
if(NOT TREVANA_SANITIZE STREQUAL "")
  set_tests_properties(driver_idle_cpu_in_input PROPERTIES ENVIRONMENT "TREVANA_IDLE_LIMIT=100")
endif()
