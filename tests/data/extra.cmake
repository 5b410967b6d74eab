# The check command of ventrix-cli is run as built.
if(TARGET data_tst_cli_check AND TARGET ventrix-cli)
  add_dependencies(data_tst_cli_check ventrix-cli)
  target_compile_definitions(data_tst_cli_check PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
# ventrix-cli without a PostgreSQL driver: a copy of it is run with a plugin folder of its own.
if(TARGET data_tst_cli_sem_driver AND TARGET ventrix-cli)
  add_dependencies(data_tst_cli_sem_driver ventrix-cli)
  target_compile_definitions(data_tst_cli_sem_driver
                             PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
