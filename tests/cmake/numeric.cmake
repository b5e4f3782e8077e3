# Process tests of RANDOMIZE's seed prompt and the waits (DelaySeconds, LimitRate): their
# timing, their cost, and the Pause key and close request served while they wait.
set(NUMERIC_DIR ${CMAKE_CURRENT_SOURCE_DIR}/process/numeric)

add_drive_program(numeric_waits ${NUMERIC_DIR}/numeric_waits.cpp)

# numeric_test(NAME SCRIPT [runner options...])
function(numeric_test name script)
  add_test(NAME ${name}
    COMMAND python3 ${NUMERIC_DIR}/run_numeric.py $<TARGET_FILE:numeric_waits> ${NUMERIC_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS process TIMEOUT 120)
endfunction()

numeric_test(numeric_randomize_prompt randomize_prompt.drive
  --stdout "^Random-number seed \\(-32768 to 32767\\)\\? 42$" --stdout "^rnd= \\.9184687$")
numeric_test(numeric_close_during_delay close_during_delay.drive --close-within 50)
numeric_test(numeric_pause_during_delay pause_during_delay.drive
  --first-screen-lacks "done" --range held_ms 1500 10000)
# Timing and processor figures must not share the machine with another test's busy loop.
# Sanitizer builds multiply the cost of every wake-up: there the processor figure is only shown.
if(TREVANA_SANITIZE STREQUAL "")
  numeric_test(numeric_delay_half_second delay_half_second.drive
    --range delay_ms 500 560 --range delay_cpu_percent 0 2)
else()
  numeric_test(numeric_delay_half_second delay_half_second.drive
    --range delay_ms 500 560 --range delay_cpu_percent 0 100)
endif()
numeric_test(numeric_limit_rate limit_rate.drive --range passes 118 122)
set_tests_properties(numeric_delay_half_second numeric_limit_rate numeric_close_during_delay
  PROPERTIES RUN_SERIAL TRUE)
numeric_test(numeric_randomize_value randomize_value.drive
  --stdout "^using repeats$" --stdout "^value reseeds$")
# The thread sanitizer sleeps a second at exit by default, which is not the program's own time.
set_tests_properties(numeric_close_during_delay PROPERTIES ENVIRONMENT "TSAN_OPTIONS=atexit_sleep_ms=0")
