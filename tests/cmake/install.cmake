# make install into a scratch DESTDIR, the Debian package's CI checks (root only, skipped
# otherwise) and the installed desktop entry's Exec line opening the window under Xvfb.
add_test(NAME install_first_run
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/process/install/installed_first_run.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_first_run PROPERTIES LABELS process TIMEOUT 300)

if(TREVANA_SANITIZE STREQUAL "")
  add_test(NAME install_package_checks
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/process/install/package_checks.sh ${CMAKE_BINARY_DIR})
  # It installs and removes the system-wide package: alone, so nothing else sees it half done.
  set_tests_properties(install_package_checks PROPERTIES LABELS process TIMEOUT 600
    SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endif()

add_test(NAME window_desktop_entry
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/window/desktop_entry.sh ${CMAKE_BINARY_DIR})
set_tests_properties(window_desktop_entry PROPERTIES LABELS window TIMEOUT 300
  ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/window/tsan_mesa.supp")
