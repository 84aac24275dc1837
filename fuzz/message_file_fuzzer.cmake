# The message file reader (ten buffers from any bytes) and its writer.
zol_add_fuzzer(message_file ${CMAKE_CURRENT_SOURCE_DIR}/message_file_fuzzer.cc zol_terminal)
