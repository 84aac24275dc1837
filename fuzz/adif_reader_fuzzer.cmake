# The ADIF readers (ADI and ADX) and zollog's import mapping, on any bytes.
zol_add_fuzzer(adif_reader ${CMAKE_CURRENT_SOURCE_DIR}/adif_reader_fuzzer.cc zol_zollog)
