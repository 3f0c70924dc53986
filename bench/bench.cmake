# The benchmark of the windows' handlers. Built only on request (bench/run builds it), so that
# neither the program nor the tests wait for it.
if(TARGET prokat_app)
  add_executable(prokat_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/Bench.cpp)
  target_link_libraries(prokat_bench PRIVATE prokat_app)
endif()
