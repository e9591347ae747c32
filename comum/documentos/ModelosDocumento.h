#pragma once

#include <QImage>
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

    // --- O logotipo da imobiliária: data URI em meu_cadastro.logotipo, na linha de menor id ---
    // Vazio quando não há linha ou logotipo.
    static QString logotipo();
    // A imagem do logotipo guardado; nula quando não há ou não abre.
    static QImage imagemDoLogotipo();
    // Vazio tira o logotipo. Falso quando o comando falhou ou não há linha do cadastro.
    static bool salvarLogotipo(const QString &logotipo);
    // "data:image/png;base64,..." para imagem com transparência, senão JPEG de qualidade 90.
    static QString imagemEmbutida(const QImage &imagem);
    // Lê o arquivo e o deixa pronto para guardar: no máximo 800 x 400 pixels.
    static QImage prepararLogotipo(const QString &arquivo, QString *erro = nullptr);
    // Filtro do diálogo de arquivo com os formatos de imagem que a plataforma lê.
    static QString filtroDeImagens();
};
