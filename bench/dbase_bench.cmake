# The database kit on a logbook of 100,000 contacts: start-up open, FIND,
# Index_On of 1,000,000 records against std::sort, Appends, Pack.
zol_add_benchmark(dbase ${CMAKE_CURRENT_SOURCE_DIR}/dbase_bench.cc zol_databases)
