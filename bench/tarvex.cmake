# tarvex extraction against a plain file copy.
if(benchmark_FOUND)
  add_executable(tarvex_bench ${CMAKE_CURRENT_LIST_DIR}/tarvex_bench.cpp)
  target_link_libraries(tarvex_bench PRIVATE extractor imagegen_lib benchmark::benchmark)
endif()
