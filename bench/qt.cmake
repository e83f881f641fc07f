# Start-up of the Qt corvane on the sample folder against an empty Qt window, measured by a
# script under Xvfb: `cmake --build <build> --target startup_qt_bench`.
if(TARGET corvane AND TARGET samples)
  add_executable(empty_window_qt ${CMAKE_CURRENT_LIST_DIR}/emptyWindow_qt.cpp)
  target_link_libraries(empty_window_qt PRIVATE Qt6::Widgets)
  add_custom_target(startup_qt_bench
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/startup_qt.sh $<TARGET_FILE:corvane> ${CORVANE_SAMPLES_DIR}
            15 $<TARGET_FILE:empty_window_qt>
    DEPENDS corvane samples empty_window_qt
    USES_TERMINAL
    COMMENT "Start-up of the Qt corvane to its shown main window")
endif()
