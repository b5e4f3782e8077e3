# Process tests of the runtime core: END, the error dialogs, critical errors, the close
# request, Pause, and the idle cost of END's wait.
set(SPINE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/process/spine)

add_drive_program(spine_end ${SPINE_DIR}/spine_end.cpp)
add_drive_program(spine_errors ${SPINE_DIR}/spine_errors.cpp)
add_drive_program(spine_critical ${SPINE_DIR}/spine_critical.cpp)
add_drive_program(spine_divide ${SPINE_DIR}/spine_divide.cpp)
add_drive_program(spine_pause ${SPINE_DIR}/spine_pause.cpp)
add_drive_program(spine_end_graphics ${SPINE_DIR}/spine_end_graphics.cpp)
add_drive_program(spine_ticks ${SPINE_DIR}/spine_ticks.cpp)
foreach(p spine_end spine_errors spine_critical spine_divide spine_pause spine_end_graphics
    spine_ticks)
  target_include_directories(${p} PRIVATE ${SPINE_DIR})
endforeach()

# spine_test(NAME PROGRAM SCRIPT [wrapper options...])
function(spine_test name program script)
  add_test(NAME ${name}
    COMMAND python3 ${SPINE_DIR}/run_spine.py $<TARGET_FILE:${program}> ${SPINE_DIR}/${script} ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS process TIMEOUT 120)
endfunction()

spine_test(spine_end_discards_typeahead spine_end end_discards_typeahead.drive
  --stdout "^Press any key to continue$")
spine_test(spine_end_on_graphics spine_end_graphics end_on_graphics.drive
  --stdout "^--- screen 80x30 mode 12 ---$" --stdout "^Press any key to continue\n--- end ---$")
spine_test(spine_close_at_end spine_end close_at_end.drive)
# Sanitizer builds multiply the cost of every wake-up: there the figure is only reported.
if(TREVANA_SANITIZE STREQUAL "")
  spine_test(spine_idle_cpu_at_end spine_end idle_at_end.drive --idle-cpu 2)
else()
  spine_test(spine_idle_cpu_at_end spine_end idle_at_end.drive --idle-cpu 100)
endif()
spine_test(spine_error_yes_then_no spine_errors error_yes_then_no.drive
  --stdout "Line:206" --stdout "Subscript out of range" --stdout "Continue\\?"
  --stdout "Unhandled Error #6")
# A close request, Break or Ctrl+Break while the error dialog waits for its answer.
foreach(way close break ctrl_break)
  spine_test(spine_dialog_${way} spine_errors dialog_${way}.drive --stdout "Unhandled Error #9")
endforeach()
spine_test(spine_critical_error spine_critical critical_error.drive
  --stdout "Critical Error #3" --stdout "Out of memory")
spine_test(spine_divide_by_zero spine_divide divide_by_zero.drive
  --stdout "Critical Error\"" --stdout "Division by zero")
spine_test(spine_pause_resume spine_pause pause_resume.drive --same-screens)
spine_test(spine_close_while_paused spine_pause close_while_paused.drive)
spine_test(spine_break_stops spine_pause break_stops.drive)
spine_test(spine_bios_ticks spine_ticks bios_ticks.drive
  --stdout "^ticks advance$" --stdout "^ticks follow the clock$")
# The idle measurement must not share the machine with another test's busy loop.
set_tests_properties(spine_idle_cpu_at_end PROPERTIES RUN_SERIAL TRUE)
