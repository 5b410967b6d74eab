# The command-line test runs the built ventrix-cli.
if(TARGET results_tst_cli_consulta AND TARGET ventrix-cli)
  add_dependencies(results_tst_cli_consulta ventrix-cli)
  target_compile_definitions(results_tst_cli_consulta PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
