# A conferência das camadas pega o que deve pegar: roda sobre a árvore de exemplo (com um erro
# de cada tipo) e exige a falha e cada linha esperada, com arquivo e linha.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${CMAKE_COMMAND}" -DRAIZ=${CMAKE_CURRENT_LIST_DIR}/exemplo
                        -P ${CMAKE_CURRENT_LIST_DIR}/../../ferramentas/camadas.cmake
                RESULT_VARIABLE rc OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
if(rc EQUAL 0)
  message(FATAL_ERROR "a conferência não falhou no exemplo:\n${saida}")
endif()
foreach(esperada
    "comum/mod/Mod.h:3: comum inclui \"banco/DbLocal.h\", de fora de comum/"
    "app/banco/DbLocal.h:3: banco (banco) inclui \"usuarios/Usuarios.h\" (usuarios), de uma camada de cima"
    "app/imoveis/Imoveis.h:3: imoveis (subsistemas) inclui \"janela/MainWindow.h\" (janela), de uma camada de cima"
    "ciclo entre pastas de app/: imoveis -> pessoas -> imoveis"
    "app/pessoas/Pessoas.h:3: pessoas inclui imoveis"
    "app/documentos/Documentos.h:3: documentos (documentos) inclui \"pessoas/Pessoas.h\" (subsistemas), de uma camada de cima"
    "6 problema(s) de camadas")
  string(FIND "${saida}" "${esperada}" onde)
  if(onde EQUAL -1)
    message(FATAL_ERROR "faltou na saída: ${esperada}\n\nsaída:\n${saida}")
  endif()
endforeach()
# Nada a mais: os includes certos do exemplo (comum/ com prefixo, usuarios -> comuns, -> banco) passam
foreach(nao_esperada "Outro.h" "Fmt.h" "Usuarios.h:2: usuarios (" "Usuarios.h:3")
  string(FIND "${saida}" "${nao_esperada}" onde)
  if(NOT onde EQUAL -1)
    message(FATAL_ERROR "acusou um include certo (${nao_esperada}):\n${saida}")
  endif()
endforeach()
