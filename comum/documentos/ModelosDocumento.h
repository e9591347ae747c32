#pragma once

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlError;
class QTextDocument;
class QWidget;

// Motor de documentos da Ondrel: guarda os modelos HTML por contexto na tabela documento_modelos,
// preenche os campos {chave} com os valores de um registro e faz o PDF A4. Não conhece o produto;
// o produto o configura pelo Produto na partida.
class ModelosDocumento final
{
public:
    ModelosDocumento() = delete;

    // Um campo do catálogo de um contexto: {chave} no modelo, rótulo e grupo no menu do editor
    struct Campo
    {
        QString chave;
        QString rotulo;
        QString grupo;
    };

    // Uma escolha do menu "Inserir cabeçalho": montar chama a conclusão com as linhas (HTML);
    // lista vazia = sem dados para o cabeçalho
    struct Cabecalho
    {
        QString nome;
        std::function<void(QWidget *pai, std::function<void(const QList<QString> &linhas)> concluir)> montar;
    };

    // Um modelo como listar o devolve
    struct Modelo
    {
        int id = 0;
        QString nome;
        QString contexto;
        QString html;
    };

    // Configuração dada pelo produto. Vazia até configurar: o motor funciona assim mesmo (nomes de
    // contexto = códigos, catálogos vazios, sem modelos padrão, ids do SQLite, pasta "documentos"), mas
    // sem a guarda podeMudarModelos nenhum modelo se grava nem se exclui.
    struct Produto
    {
        QString nome;
        QStringList contextos;
        std::function<QString(const QString &contexto)> nomeDoContexto;
        std::function<QList<Campo>(const QString &contexto)> campos;
        std::function<QMap<QString, QString>(const QString &contexto, int idRegistro)> valores;
        // Põe os modelos padrão do produto numa tabela de modelos vazia
        std::function<void()> criarModelosPadrao;
        // Chaves cujos valores já são HTML pronto (entram sem escape)
        QStringList camposHtml;
        QList<Cabecalho> cabecalhos;
        // Acrescentado, depois de uma linha em branco, à pergunta antes de excluir um modelo
        QString avisoAoExcluir;
        std::function<qint64(const QString &tabela)> novoId;
        // Se quem está usando pode gravar (nível 2) ou excluir (nível 3) modelos: falso com a recusa
        // pronta em *erro. Sem ela, ninguém grava nem exclui: um produto que não disse quem pode não
        // deixa todos poderem.
        std::function<bool(int nivelMinimo, QString *erro)> podeMudarModelos;
        // O texto de um erro do banco para mostrar (o produto diz disco cheio, banco ocupado... na sua
        // língua); sem ele, o texto do próprio banco
        std::function<QString(const QSqlError &erro)> textoDoErro;
    };

    static void configurar(const Produto &produto);
    static const Produto &produto();

    // --- Os modelos ---
    // Cria documento_modelos na conexão padrão quando falta e, com a tabela vazia (ou que não
    // se deixa contar), chama criarModelosPadrao. Falso quando o CREATE falhou.
    static bool garantirTabela(QString *erro = nullptr);
    // Id de uma linha nova: o novoId do produto, ou nulo (o SQLite escolhe) sem ele
    static QVariant idNovo(const QString &tabela);
    // Grava um modelo (usado pelos modelos padrão); falha só vai para o log
    static void inserirModelo(const QString &nome, const QString &contexto, const QString &html);
    // Os modelos do contexto (todos com contexto vazio), por nome
    static QList<Modelo> listar(const QString &contexto);
    static QString nomeDoContexto(const QString &contexto);
    static QList<Campo> campos(const QString &contexto);
    // O texto de um erro do banco como o produto o diz (textoDoErro), ou o do banco
    static QString textoDoErro(const QSqlError &erro);
    // Troca cada {chave} pelo valor (aparado, escapado salvo as chaves HTML); vazio vira "[preencher]"
    static QString preencher(const QString &html, const QMap<QString, QString> &valores);
    // O texto com < > & " como entidades HTML
    static QString escaparHtml(const QString &texto);

    // --- PDF e arquivos ---
    // HTML -> bytes de um PDF A4 com margens de 20 mm, figuras data URI embutidas, sem número de página
    static QByteArray gerarPdf(const QString &html);
    // Registra como recurso do documento cada figura data URI dele, para aparecer e imprimir
    static void prepararImagens(QTextDocument *documento);
    // Grava os bytes na pasta temporária do produto com o nome dado (tornado seguro) e pede ao
    // desktop para abrir. Só abre PDF, JPEG e PNG, conferidos pelos primeiros bytes, sempre com a
    // extensão do tipo achado. Falso quando não gravou ou quando o desktop não tinha com que abrir
    // (o texto em *erro diz por que e, no segundo caso, onde o arquivo ficou gravado).
    static bool abrirPdf(const QString &nomeArquivo, const QByteArray &bytes, QString *erro = nullptr);
    // Por que o desktop não abriu um arquivo do tipo ("pdf", "jpg" ou "png"): não há programa para ele
    static QString semProgramaParaAbrir(const QString &tipo);
    // "pdf", "jpg" ou "png" pelos primeiros bytes; vazio para qualquer outra coisa
    static QString tipoDosBytes(const QByteArray &bytes);
    // Tira \ / : * ? " < > | e junta os brancos
    static QString nomeSeguro(const QString &texto);

    // --- O logotipo da imobiliária: data URI em meu_cadastro.logotipo, na linha de menor id ---
    // Vazio quando não há linha ou logotipo.
    static QString logotipo();
    // A imagem do logotipo guardado; nula quando não há ou não abre.
    static QImage imagemDoLogotipo();
    // Vazio tira o logotipo. Falso quando o comando falhou ou não há linha do cadastro.
    static bool salvarLogotipo(const QString &logotipo);
    // "data:image/png;base64,..." para imagem com transparência, senão JPEG de qualidade 90.
    static QString imagemEmbutida(const QImage &imagem);
    // Lê o arquivo, recorta a borda em branco e limita a 800 x 400 pixels.
    static QImage prepararLogotipo(const QString &arquivo, QString *erro = nullptr);
    // Filtro do diálogo de arquivo com os formatos de imagem que a plataforma lê.
    static QString filtroDeImagens();

    // --- Datas, dinheiro e valores por extenso ---
    // "yyyy-MM-dd" -> "dd/MM/yyyy"; qualquer outro texto dá vazio
    static QString dataBr(const QString &data);
    // "5 de março de 2026" (pt-BR, qualquer que seja a língua do programa); vazio se inválida
    static QString dataExtenso(const QDate &data);
    // Centavos -> "1.234,56" (sem R$)
    static QString valorBr(qint64 centavos);
    // Os itens não brancos, aparados, unidos pelo separador
    static QString juntar(const QList<QString> &partes, const QString &separador);
    // Centavos por extenso: "mil e quinhentos reais e cinquenta centavos"; 0 = "zero real". É o extenso
    // de todo o programa (contratos, recibos, documentos): uma tabela só de palavras, com "quatorze"
    static QString valorPorExtenso(qint64 centavos);
    // Um número de 1 a 999 por extenso ("cento e vinte e três"); vazio fora disso
    static QString centenaPorExtenso(int numero);
};
