# The simulation test runs the built ventrix-cli as well.
if(TARGET testrun_tst_simular AND TARGET ventrix-cli)
  add_dependencies(testrun_tst_simular ventrix-cli)
  target_compile_definitions(testrun_tst_simular PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
# The journal test kills ventrix-cli part-way through simulated tests.
if(TARGET testrun_tst_diario AND TARGET ventrix-cli)
  add_dependencies(testrun_tst_diario ventrix-cli)
  target_compile_definitions(testrun_tst_diario PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
# Two ventrix-cli processes on one database at the same time.
if(TARGET testrun_tst_cli_estacoes AND TARGET ventrix-cli)
  add_dependencies(testrun_tst_cli_estacoes ventrix-cli)
  target_compile_definitions(testrun_tst_cli_estacoes PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
