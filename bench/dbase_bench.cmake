# The database kit on logbooks of 10,000, 100,000 and 1,000,000 contacts:
# start-up open, FIND, Pack, Index_On against std::sort, Appends and batches.
zol_add_benchmark(dbase ${CMAKE_CURRENT_SOURCE_DIR}/dbase_bench.cc zol_databases)
