# Start-up of the Qt corvane on the sample folder, measured by a script under Xvfb:
# `cmake --build <build> --target startup_qt_bench`.
if(TARGET corvane AND TARGET samples)
  add_custom_target(startup_qt_bench
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/startup_qt.sh $<TARGET_FILE:corvane> ${CORVANE_SAMPLES_DIR}
    DEPENDS corvane samples
    USES_TERMINAL
    COMMENT "Start-up of the Qt corvane to its shown main window")
endif()
