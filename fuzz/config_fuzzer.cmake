# The ZOL.CFG reader and the ZOL.IMG loader, each followed by the clamping and
# the recolouring that start-up runs on what was read.
zol_add_fuzzer(config_reader ${CMAKE_CURRENT_SOURCE_DIR}/config_reader_fuzzer.cc zol_config)
zol_add_fuzzer(image_loader ${CMAKE_CURRENT_SOURCE_DIR}/image_loader_fuzzer.cc zol_config)
