# The terminal display's output cost, measured on a pseudo-terminal.
zol_add_benchmark(platio ${CMAKE_CURRENT_SOURCE_DIR}/platio_bench.cc zol_e2e)
add_dependencies(bench_platio screen_demo)
