# Confere que os erros do banco chegam ao usuário pela tradução de app/banco: cmake -DRAIZ=<pasta do projeto> -P ferramentas/errosdobanco.cmake
#
# Cada .h e .cpp de app/ é lido; falha (com arquivo e linha) quando o texto de um erro do banco é tirado direto
# do driver (lastError().text(), lastError().databaseText()): disco cheio, banco ocupado e arquivo só de
# leitura chegariam ao usuário como "database or disk is full Unable to commit transaction". O texto passa
# por ErroDoBanco::texto (ou ErroDoBanco::motivo), que diz cada um deles numa frase só, a mesma em toda tela.
cmake_minimum_required(VERSION 3.25)

if(NOT RAIZ)
  get_filename_component(RAIZ "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(erros "")
set(total 0)
file(GLOB_RECURSE fontes LIST_DIRECTORIES false "${RAIZ}/app/*.h" "${RAIZ}/app/*.cpp")
list(SORT fontes)
foreach(arquivo IN LISTS fontes)
  file(RELATIVE_PATH rel "${RAIZ}" "${arquivo}")
  # A tradução é o único lugar que lê o texto do driver
  if(rel MATCHES "^app/banco/ErroDoBanco\\.(h|cpp)$")
    continue()
  endif()
  file(READ "${arquivo}" conteudo)
  if(NOT conteudo MATCHES "lastError\\(\\)[ \t]*\\.[ \t]*(text|databaseText)[ \t]*\\(")
    continue()
  endif()
  file(STRINGS "${arquivo}" linhas)
  set(numero 0)
  foreach(linha IN LISTS linhas)
    math(EXPR numero "${numero} + 1")
    if(linha MATCHES "lastError\\(\\)[ \t]*\\.[ \t]*(text|databaseText)[ \t]*\\(")
      string(APPEND erros "${rel}:${numero}: o texto do erro direto do driver: use ErroDoBanco::texto(...lastError())\n")
      math(EXPR total "${total} + 1")
    endif()
  endforeach()
endforeach()

if(total GREATER 0)
  message("${erros}")
  message(FATAL_ERROR "${total} erro(s) do banco que chegariam ao usuário com o texto do driver.")
endif()
message("Erros do banco: todos passam pela tradução de app/banco.")
