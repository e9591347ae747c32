# Confere que as caixas de mensagem mostram os dados como texto: cmake -DRAIZ=<pasta do projeto> -P ferramentas/textopuro.cmake
#
# Cada .h e .cpp de app/ e comum/ é lido; falha (com arquivo e linha) quando:
#  - usa uma caixa pronta do Qt (QMessageBox::question, warning, information, critical, about): elas mostram
#    como HTML todo texto que "parece" marcação, e um nome ou uma resposta de servidor viraria formatação.
#    As telas usam TextoPuro (app/comuns) e os módulos compartilhados, OndrelTexto (comum/texto);
#  - monta uma QMessageBox à mão sem passar por prepararCaixa (texto puro, também o informativo) nem dizer
#    que o texto é o HTML do próprio programa (setTextFormat(Qt::RichText), com os dados escapados).
cmake_minimum_required(VERSION 3.25)

if(NOT RAIZ)
  get_filename_component(RAIZ "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(erros "")
set(total 0)
macro(falha texto)
  string(APPEND erros "${texto}\n")
  math(EXPR total "${total} + 1")
endmacro()

file(GLOB_RECURSE fontes LIST_DIRECTORIES false "${RAIZ}/app/*.h" "${RAIZ}/app/*.cpp" "${RAIZ}/comum/*.h" "${RAIZ}/comum/*.cpp")
list(SORT fontes)
foreach(arquivo IN LISTS fontes)
  file(RELATIVE_PATH rel "${RAIZ}" "${arquivo}")
  # O lugar que mostra o texto puro é o único que monta as caixas por conta própria
  if(rel MATCHES "^app/comuns/TextoPuro\\.(h|cpp)$" OR rel MATCHES "^comum/texto/")
    continue()
  endif()
  file(READ "${arquivo}" conteudo)
  if(NOT conteudo MATCHES "QMessageBox")
    continue()
  endif()
  file(STRINGS "${arquivo}" linhas)
  set(numero 0)
  foreach(linha IN LISTS linhas)
    math(EXPR numero "${numero} + 1")
    if(linha MATCHES "QMessageBox::(question|warning|information|critical|about)[ \t]*\\(")
      falha("${rel}:${numero}: caixa pronta QMessageBox::${CMAKE_MATCH_1}: use a do TextoPuro (ou do OndrelTexto, em comum/)")
    endif()
    set(nome "")
    if(linha MATCHES "QMessageBox[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      set(nome "${CMAKE_MATCH_1}")
    elseif(linha MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*new[ \t]+QMessageBox[ \t]*\\(")
      set(nome "${CMAKE_MATCH_1}")
    endif()
    if(nome STREQUAL "")
      continue()
    endif()
    string(FIND "${conteudo}" "prepararCaixa(&${nome})" a)
    string(FIND "${conteudo}" "prepararCaixa(${nome})" b)
    string(FIND "${conteudo}" "${nome}.setTextFormat(Qt::RichText)" c)
    string(FIND "${conteudo}" "${nome}->setTextFormat(Qt::RichText)" d)
    if(a EQUAL -1 AND b EQUAL -1 AND c EQUAL -1 AND d EQUAL -1)
      falha("${rel}:${numero}: a caixa \"${nome}\" não passa por prepararCaixa (nem é o HTML do programa)")
    endif()
  endforeach()
endforeach()

if(total GREATER 0)
  message("${erros}")
  message(FATAL_ERROR "${total} caixa(s) que podem mostrar dados como HTML: os dados vão à tela como texto, pelo TextoPuro.")
endif()
message("Caixas de mensagem: nenhuma lê os dados como HTML.")
