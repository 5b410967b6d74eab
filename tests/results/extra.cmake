# The export tests read files back with tests/results/ler_exportacao.py; the command-line tests
# run the built ventrix-cli.
foreach(t results_tst_exportacao_texto results_tst_exportacao_planilha results_tst_cli_export)
  if(TARGET ${t})
    target_compile_definitions(${t} PRIVATE
      LER_EXPORTACAO_PY="${CMAKE_CURRENT_SOURCE_DIR}/results/ler_exportacao.py")
  endif()
endforeach()
foreach(t results_tst_cli_consulta results_tst_cli_export results_tst_cli_historico results_tst_evolucao_mesmos_numeros)
  if(TARGET ${t} AND TARGET ventrix-cli)
    add_dependencies(${t} ventrix-cli)
    target_compile_definitions(${t} PRIVATE VENTRIX_CLI="$<TARGET_FILE:ventrix-cli>")
  endif()
endforeach()
