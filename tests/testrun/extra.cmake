# The simulation test runs the built ventrix-cli as well.
if(TARGET testrun_tst_simular AND TARGET ventrix-cli)
  add_dependencies(testrun_tst_simular ventrix-cli)
  target_compile_definitions(testrun_tst_simular PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
