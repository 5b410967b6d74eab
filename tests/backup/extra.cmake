# The backup and restore commands of ventrix-cli are run as built.
if(TARGET backup_tst_cli_backup AND TARGET ventrix-cli)
  add_dependencies(backup_tst_cli_backup ventrix-cli)
  target_compile_definitions(backup_tst_cli_backup PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
endif()
# Restores of Paradox archives run the table reader as built.
foreach(src IN LISTS tests)
  get_filename_component(base ${src} NAME_WE)
  add_dependencies(backup_${base} ventrix-paradox)
endforeach()
