# The chart command of ventrix-cli is compared with the renderer run in process.
if(TARGET chart_tst_cli_chart AND TARGET ventrix-cli)
  add_dependencies(chart_tst_cli_chart ventrix-cli)
  target_compile_definitions(chart_tst_cli_chart PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
