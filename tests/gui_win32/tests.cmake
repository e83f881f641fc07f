# Black-box GUI tests of corvane.exe: a cross-built driver runs the real program under Wine
# (inside xvfb-run) in a folder of its own per case and works its windows with messages.
if(WIN32 AND TARGET corvane)
  add_executable(gui_win32_driver ${CMAKE_CURRENT_LIST_DIR}/cases.cpp ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)
  target_include_directories(gui_win32_driver PRIVATE
    ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR}/ui/win32)
  target_link_libraries(gui_win32_driver PRIVATE imagegen_lib user32 gdi32 shell32 advapi32 version)
  add_dependencies(gui_win32_driver corvane tarvex)
  set(guiCases first_start_cancel first_start_choose_folder splash_disabled_start escape_and_close
      list_and_selection unicode_names too_many_images set_bios_dir save_log find_duplicates
      decompose resources)
  foreach(guiCase IN LISTS guiCases)
    add_test(NAME gui_win32.${guiCase}
      COMMAND gui_win32_driver ${guiCase} $<TARGET_FILE:corvane> $<TARGET_FILE:tarvex>
              ${CMAKE_CURRENT_BINARY_DIR}/gui_win32)
    set_tests_properties(gui_win32.${guiCase} PROPERTIES TIMEOUT 120 LABELS gui_win32)
  endforeach()
endif()
