#pragma once

#include <QString>
#include <functional>

// Motor de documentos da Ondrel: guarda os modelos HTML na tabela documento_modelos.
// Não conhece o produto; o produto o configura pelo Produto.
class ModelosDocumento final
{
public:
    ModelosDocumento() = delete;

    // Configuração dada pelo produto. Vazia até configurar: sem modelos padrão.
    struct Produto
    {
        // Põe os modelos padrão do produto numa tabela de modelos vazia
        std::function<void()> criarModelosPadrao;
    };

    static void configurar(const Produto &produto);
    static const Produto &produto();

    // Cria documento_modelos na conexão padrão quando falta e, com a tabela vazia (ou que não
    // se deixa contar), chama criarModelosPadrao. Falso quando o CREATE falhou.
    static bool garantirTabela(QString *erro = nullptr);
};
