# The report command of ventrix-cli is run as built.
if(TARGET report_tst_cli_report AND TARGET ventrix-cli)
  add_dependencies(report_tst_cli_report ventrix-cli)
  target_compile_definitions(report_tst_cli_report PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
