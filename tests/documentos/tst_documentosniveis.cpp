#include "comum/documentos/ArquivoDeModelos.h"
#include "condominio/Condominio.h"
#include "documentos/DocumentosEmitidos.h"
#include "documentos/DocumentosTarvelo.h"
#include "suporte/BancoTeste.h"
#include "suporte/NiveisDeTeste.h"
#include "usuarios/Usuarios.h"

#include <QDate>
#include <QTest>

using NiveisDeTeste::Operacao;
using NiveisDeTeste::Perfil;

// Os documentos guardados, os modelos (o arquivo de modelos é do motor comum, que recebe a guarda do
// produto na configuração) e um PDF emitido por outro módulo, o balancete do condomínio: cada gravação
// confere o nível de quem a pede, e quem não o tem é recusado com o banco inteiro igual.
class TstDocumentosNiveis : public NiveisDeTeste::TesteDasGravacoes
{
    Q_OBJECT

public:
    TstDocumentosNiveis() : TesteDasGravacoes([] { montar(); }) {}

private:
    static QString mes() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

    // O documento 7 guardado do contrato 1, o modelo 900 ("Recibo simples") e o condomínio Solar (grupo 5)
    // com uma despesa do mês
    static void montar()
    {
        DocumentosTarvelo::configurar();
        BancoTeste::exec("INSERT INTO documentos_emitidos (id, contexto, id_registro, nome_arquivo, tamanho, conteudo, "
                         "criado_em) VALUES (7, 'contrato', 1, 'Contrato.pdf', 4, X'25504446', '2025-01-02 10:00:00')");
        BancoTeste::exec("INSERT INTO documento_modelos (id, nome, contexto, html, criado_em, atualizado_em) VALUES "
                         "(900, 'Recibo simples', 'pessoa', '<p>{pessoa_nome}</p>', '2025-01-02 10:00:00', "
                         "'2025-01-02 10:00:00')");
        BancoTeste::exec("INSERT INTO grupos (id, tipo, nome) VALUES (5, 'condominio', 'Solar')");
        BancoTeste::exec("INSERT INTO condominio_despesas (id, id_grupo, competencia, descricao, valor, rateavel) VALUES "
                         "(1, 5, ?, 'Limpeza', 800, 1)",
                         {mes()});
    }

    QList<Operacao> operacoes() const override
    {
        const QString documentos = QStringLiteral("documentos");
        return {
            {QStringLiteral("excluir o documento"), documentos, 3,
             [](QString *erro) { return DocumentosEmitidos::excluir(7, erro); }},
            {QStringLiteral("modelo novo"), documentos, 2,
             [](QString *erro) { return ArquivoDeModelos::criar(QStringLiteral("Aviso"), QStringLiteral("pessoa"), erro) > 0; }},
            {QStringLiteral("duplicar o modelo"), documentos, 2,
             [](QString *erro) { return ArquivoDeModelos::duplicar(900, erro) > 0; }},
            {QStringLiteral("salvar o modelo"), documentos, 2,
             [](QString *erro) {
                 return ArquivoDeModelos::salvar(900, QStringLiteral("Recibo"), QStringLiteral("pessoa"),
                                                 QStringLiteral("<p>Recebi de {pessoa_nome}</p>"), erro);
             }},
            {QStringLiteral("excluir o modelo"), documentos, 3, [](QString *erro) { return ArquivoDeModelos::excluir(900, erro); }},
            {QStringLiteral("emitir o balancete"), QStringLiteral("despesas"), 1,
             [](QString *erro) { return Condominio::emitirBalancete(5, mes(), nullptr, nullptr, erro) > 0; }},
        };
    }

};

QTEST_MAIN(TstDocumentosNiveis)
#include "tst_documentosniveis.moc"
