cmake_minimum_required(VERSION 3.25)
# Writes one manual page: the template TEMPLATE with @AJUDA@ replaced by what `PROGRAM --help`
# prints (so the page and the program's own help never differ) and @VERSION@ by VERSION, as
# OUTPUT, compressed as Debian wants it (gzip -9n: no name, no time stamp).
# cmake -DPROGRAM=... -DTEMPLATE=... -DVERSION=... -DOUTPUT=....gz -P manual.cmake
foreach(var PROGRAM TEMPLATE VERSION OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "manual.cmake: ${var} not given")
  endif()
endforeach()
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE ajuda ERROR_VARIABLE erro
                RESULT_VARIABLE codigo)
if(NOT codigo EQUAL 0 OR ajuda STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${codigo}): ${erro}")
endif()
# A help that names the program by the path it was started with names it by its name.
get_filename_component(nome ${PROGRAM} NAME)
string(REPLACE "${PROGRAM}" "${nome}" ajuda "${ajuda}")
# The help as literal text for roff: backslashes escaped, a line starting with a dot or an
# apostrophe kept from being read as a request, hyphens as the ASCII hyphen-minus they are.
string(REPLACE "\\" "\\e" ajuda "${ajuda}")
string(REPLACE "-" "\\-" ajuda "${ajuda}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ajuda "${ajuda}")
string(REGEX REPLACE "\n+$" "" ajuda "${ajuda}")
file(READ ${TEMPLATE} pagina)
string(REPLACE "@AJUDA@" "${ajuda}" pagina "${pagina}")
string(REPLACE "@VERSION@" "${VERSION}" pagina "${pagina}")
get_filename_component(pasta ${OUTPUT} DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" texto ${OUTPUT})
file(MAKE_DIRECTORY ${pasta})
file(WRITE ${texto}.tmp "${pagina}")
file(RENAME ${texto}.tmp ${texto})
execute_process(COMMAND gzip -9nf ${texto} RESULT_VARIABLE codigo)
if(NOT codigo EQUAL 0)
  message(FATAL_ERROR "gzip ${texto} failed")
endif()
