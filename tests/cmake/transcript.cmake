# The transcript (--transcript FILE): whole sessions through trevana-drive, each checked by its
# NAME.check against reviewed files and the driver's own snapshots.
file(GLOB TRANSCRIPT_DRIVE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/process/transcript/*.drive)
foreach(script ${TRANSCRIPT_DRIVE_SCRIPTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME transcript_${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/process/transcript/run_transcript.sh $<TARGET_FILE:trevana-drive> ${script})
  set_tests_properties(transcript_${name} PROPERTIES LABELS process TIMEOUT 300)
endforeach()
