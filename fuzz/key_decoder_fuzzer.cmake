zol_add_fuzzer(key_decoder ${CMAKE_CURRENT_SOURCE_DIR}/key_decoder_fuzzer.cc zol_platform)
