# The database kit's readers: a data file and an index file of any bytes.
zol_add_fuzzer(dbf_reader ${CMAKE_CURRENT_SOURCE_DIR}/dbf_reader_fuzzer.cc zol_dbase)
zol_add_fuzzer(index_reader ${CMAKE_CURRENT_SOURCE_DIR}/index_reader_fuzzer.cc zol_dbase)
