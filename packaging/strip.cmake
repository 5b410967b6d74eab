# Run by CPack on the installed files before it packs them: strips the executables as Debian's
# own packaging does (no symbols not needed for relocations, no .comment and .note sections).
if(NOT CPACK_VENTRIX_STRIP OR NOT CPACK_TEMPORARY_INSTALL_DIRECTORY)
  message(FATAL_ERROR "strip.cmake: run by CPack (CPACK_VENTRIX_STRIP, the staging folder)")
endif()
file(GLOB_RECURSE programas LIST_DIRECTORIES false
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/* ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/*)
if(NOT programas)
  message(FATAL_ERROR "strip.cmake: no program under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(programa IN LISTS programas)
  execute_process(COMMAND ${CPACK_VENTRIX_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${programa}
                  RESULT_VARIABLE codigo)
  if(NOT codigo EQUAL 0)
    message(FATAL_ERROR "strip ${programa} failed")
  endif()
endforeach()
