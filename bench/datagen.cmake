# The data generator: registers of N rentals for the benchmark (bench/run makes them).
add_executable(prokat_datagen ${CMAKE_CURRENT_LIST_DIR}/DataGen.cpp)
