if(TARGET zol_tncsim)
  zol_add_fuzzer(tncsim_model ${CMAKE_CURRENT_SOURCE_DIR}/tncsim_model_fuzzer.cc zol_tncsim)
endif()
