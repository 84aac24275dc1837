# zollog on a logbook of 100,000 contacts: export and import against the
# kit doing the bare job.
zol_add_benchmark(zollog ${CMAKE_CURRENT_SOURCE_DIR}/zollog_bench.cc zol_zollog)
