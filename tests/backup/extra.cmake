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
# The installed program's restore: the build is installed into a temporary prefix first, so
# every installed file must be built.
if(TARGET backup_tst_restauracao_instalada)
  add_dependencies(backup_tst_restauracao_instalada ventrix ventrix-cli ventrix-sim documentos)
  target_compile_definitions(backup_tst_restauracao_instalada PRIVATE
                             CMAKE_COMMAND="${CMAKE_COMMAND}" VENTRIX_BUILD_DIR="${CMAKE_BINARY_DIR}")
endif()
