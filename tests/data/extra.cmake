# The check command of ventrix-cli is run as built.
if(TARGET data_tst_cli_check AND TARGET ventrix-cli)
  add_dependencies(data_tst_cli_check ventrix-cli)
  target_compile_definitions(data_tst_cli_check PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
