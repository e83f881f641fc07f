# corvane-tool end to end, run as a user runs it. TOOL_CMD names the program to run: the native
# build here; the test script points it at corvane-tool.exe under Wine to check that both agree.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(ZLIB REQUIRED)
  add_executable(tool_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp)
  target_include_directories(tool_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_include_directories(tool_e2e SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/tool/headers)
  target_link_libraries(tool_e2e PRIVATE imagegen_lib ZLIB::ZLIB GTest::gtest_main)
  add_test(NAME tool.e2e COMMAND tool_e2e)
  set_tests_properties(tool.e2e PROPERTIES ENVIRONMENT "TOOL_CMD=$<TARGET_FILE:corvane-tool>"
                       TIMEOUT 50)
endif()

# corvane-tool on dump sets, natively here and against the .exe under Wine by the test script.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(tool_sets_e2e ${CMAKE_CURRENT_LIST_DIR}/sets_test.cpp)
  target_include_directories(tool_sets_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_include_directories(tool_sets_e2e SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/tool/headers)
  target_link_libraries(tool_sets_e2e PRIVATE imagegen_lib GTest::gtest_main)
  add_test(NAME tool.sets COMMAND tool_sets_e2e)
  set_tests_properties(tool.sets PROPERTIES ENVIRONMENT "TOOL_CMD=$<TARGET_FILE:corvane-tool>"
                       TIMEOUT 50)
endif()
