zol_add_fuzzer(forms_read ${CMAKE_CURRENT_SOURCE_DIR}/forms_read_fuzzer.cc zol_forms zol_testsupport)
