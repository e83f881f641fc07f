# tarvex extraction against one cp and tar -x of the same files, whole process runs.
if(benchmark_FOUND)
  add_executable(tarvex_bench ${CMAKE_CURRENT_LIST_DIR}/tarvex_bench.cpp)
  target_link_libraries(tarvex_bench PRIVATE imagegen_lib benchmark::benchmark)
  target_compile_definitions(tarvex_bench PRIVATE TARVEX_PROGRAM="$<TARGET_FILE:tarvex>")
  add_dependencies(tarvex_bench tarvex)
endif()
