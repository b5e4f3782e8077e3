# The key-storm soak (tools/soak/soak.py): random sessions through the analysis program under
# the streamed driver, 60 s here (`make soak` runs it for SOAK_MINUTES). The long session's
# memory must stay flat after its first 20 s; sanitizer builds only report it (their
# allocators keep freed memory back on purpose), and their leak check stays on. The test uses
# a fixed seed, so that every run sends the same sessions; `make soak` draws a new seed each run.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
if(TREVANA_SANITIZE STREQUAL "")
  set(SOAK_MEMORY check)
else()
  set(SOAK_MEMORY report)
endif()
add_test(NAME app_soak
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/soak/soak.py $<TARGET_FILE:trevana-drive>
          --seconds 60 --seed 20261213 --warmup 20 --memory ${SOAK_MEMORY} --timeout 60)
set_tests_properties(app_soak PROPERTIES LABELS soak TIMEOUT 900)
