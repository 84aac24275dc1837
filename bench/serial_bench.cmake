# bench/serial_idle: CPU used by an open, idle serial port (a plain program,
# not a Google Benchmark: it measures one long sleep).
add_executable(bench_serial_idle ${CMAKE_CURRENT_SOURCE_DIR}/serial_idle.cc)
target_link_libraries(bench_serial_idle PRIVATE zol_platform zol_testsupport)
set_target_properties(bench_serial_idle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
