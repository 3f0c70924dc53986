# The row-by-row insertion sort, timed on the same data as a reference point for the sort.
add_executable(prokat_inssort ${CMAKE_CURRENT_LIST_DIR}/InsertionSort.cpp)
