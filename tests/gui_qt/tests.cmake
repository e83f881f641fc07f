# GUI tests of the Qt corvane: Qt Test works the real windows in-process on the offscreen
# platform, one case per ctest test (gui_qt.<case>), each in a folder of its own.
if(TARGET Qt6::Widgets AND TARGET corvane_qt)
  add_executable(gui_qt_tests ${CMAKE_CURRENT_LIST_DIR}/gui_qt_test.cpp)
  set_target_properties(gui_qt_tests PROPERTIES AUTOMOC ON)
  target_include_directories(gui_qt_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(gui_qt_tests PRIVATE corvane_qt imagegen_lib Qt6::Test)

  # The cases are the test functions of the source: every "  void name();" line of its class.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_LIST_DIR}/gui_qt_test.cpp)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/gui_qt_test.cpp declarations REGEX "^  void [a-zA-Z]+\\(\\);$")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "^  void ([a-zA-Z]+)\\(\\);$" "\\1" case "${declaration}")
    if(case MATCHES "^(init|cleanup|initTestCase|cleanupTestCase)$")
      continue()
    endif()
    add_test(NAME gui_qt.${case}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:gui_qt_tests>
                     -DTARVEX=$<TARGET_FILE:tarvex> -DCASE=${case}
                     -DFOLDER=${CMAKE_CURRENT_BINARY_DIR}/gui_qt/${case}
                     -P ${CMAKE_CURRENT_LIST_DIR}/runCase.cmake)
    set_tests_properties(gui_qt.${case} PROPERTIES
      LABELS gui_qt TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endif()
