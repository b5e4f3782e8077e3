# The file tests open pseudo-terminals (openpty) to stand in for serial ports.
if(TARGET unit_host)
  target_link_libraries(unit_host PRIVATE util)
endif()
