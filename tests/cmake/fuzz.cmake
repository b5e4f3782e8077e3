# Fuzz targets (TREVANA_FUZZ=ON, clang): one libFuzzer program per parser, each with a seed
# corpus in fuzz/corpus/<name>. ctest runs each over its corpus once (label fuzz): a
# regression run of a few seconds. `make fuzz` fuzzes them for FUZZ_SECONDS each.
if(TREVANA_FUZZ)
  set(FUZZ_TARGETS val input graphics print_using serial_open string_store driver_script)
  add_custom_target(fuzz_all)
  set(FUZZ_LIST "")
  foreach(name ${FUZZ_TARGETS})
    add_executable(fuzz_${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${name}_fuzz.cpp)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/runtime ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    target_link_libraries(fuzz_${name} PRIVATE driver runtime)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_all fuzz_${name})
    add_test(NAME fuzz_${name}
      COMMAND fuzz_${name} -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    string(APPEND FUZZ_LIST "${name} $<TARGET_FILE:fuzz_${name}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_list.txt CONTENT "${FUZZ_LIST}")
endif()
