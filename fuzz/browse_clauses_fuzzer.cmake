zol_add_fuzzer(browse_clauses ${CMAKE_CURRENT_SOURCE_DIR}/browse_clauses_fuzzer.cc zol_forms)
