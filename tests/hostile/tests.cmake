# Hostile inputs: images, names and folders that must get a clear message or outcome and lose
# nothing. The tarvex rows run the real program; the core's rows run in-process, natively and,
# cross-built, under Wine against the real Windows calls.
if(NOT CMAKE_CROSSCOMPILING)
  add_executable(hostile_tarvex ${CMAKE_CURRENT_LIST_DIR}/tarvex_test.cpp)
  target_include_directories(hostile_tarvex PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(hostile_tarvex PRIVATE imagegen_lib GTest::gtest_main)
  add_dependencies(hostile_tarvex tarvex)
  add_test(NAME hostile.tarvex COMMAND hostile_tarvex)
  set_tests_properties(hostile.tarvex PROPERTIES ENVIRONMENT "TARVEX_CMD=$<TARGET_FILE:tarvex>" TIMEOUT 50)
endif()

foreach(area images folders nothingLost)
  set(target hostile_${area})
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${area}_test.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(${target} PRIVATE ui_core imagegen_lib GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE CORVANE_TARVEX="$<TARGET_FILE:tarvex>")
  add_dependencies(${target} tarvex)
  add_test(NAME hostile.${area} COMMAND ${target})
  set_tests_properties(hostile.${area} PROPERTIES TIMEOUT 300)
endforeach()
