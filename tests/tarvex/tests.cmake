# tarvex: the table reader in-process, and the program end to end.
add_executable(tarvex_unit ${CMAKE_CURRENT_LIST_DIR}/romfs_test.cpp)
target_include_directories(tarvex_unit PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
target_link_libraries(tarvex_unit PRIVATE tarvex_lib analysis imagegen_lib GTest::gtest_main)
add_test(NAME tarvex.unit COMMAND tarvex_unit)
# Under Wine the limit also covers the start and end of Wine itself, slow on a loaded machine.
if(CMAKE_CROSSCOMPILING)
  set_tests_properties(tarvex.unit PROPERTIES TIMEOUT 120)
else()
  set_tests_properties(tarvex.unit PROPERTIES TIMEOUT 30)
endif()

if(NOT CMAKE_CROSSCOMPILING)
  # Runs the program as a user would. TARVEX_CMD names the program to run: the native build
  # here; the test script points it at tarvex.exe under Wine to check that both agree.
  add_executable(tarvex_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp)
  target_include_directories(tarvex_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_compile_definitions(tarvex_e2e PRIVATE
    GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/golden")
  target_link_libraries(tarvex_e2e PRIVATE imagegen_lib GTest::gtest_main)
  add_test(NAME tarvex.e2e COMMAND tarvex_e2e)
  set_tests_properties(tarvex.e2e PROPERTIES ENVIRONMENT "TARVEX_CMD=$<TARGET_FILE:tarvex>" TIMEOUT 50)
endif()
