# Checks of the source tree itself: the includes keep the layer order (tools/check_layers.py),
# the check's own tests, and every C++ file formatted by the repo's .clang-format.
add_test(NAME layer_order
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check_layers.py ${CMAKE_SOURCE_DIR})
add_test(NAME layer_check_selftest
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/layers/test_check_layers.py)
add_test(NAME format_check
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_format.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(layer_order layer_check_selftest format_check PROPERTIES
  LABELS checks TIMEOUT 60)
# Without clang-format the format check reports itself skipped.
set_tests_properties(format_check PROPERTIES SKIP_RETURN_CODE 77)
