# The command-line test runs the three built executables.
if(TARGET app_tst_linha_comando)
  add_dependencies(app_tst_linha_comando ventrix-cli ventrix-sim)
  target_compile_definitions(app_tst_linha_comando PRIVATE
    VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>" VENTRIX_SIM="$<TARGET_FILE:ventrix-sim>"
    VENTRIX_EXE="${CMAKE_BINARY_DIR}/ventrix")
endif()
