#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// As contas a pagar da imobiliária (repasses, fornecedores, escritório, impostos), as recorrentes e as
// contas dos repasses do mês. Operações estáticas sobre a conexão padrão; dona de contas_pagar e
// contas_pagar_recorrentes.
class ContasPagar
{
public:
    struct Conta
    {
        int id = 0;
        QString descricao;
        int id_pessoa = 0;
        QString categoria = QStringLiteral("fornecedor");
        QDate vencimento;
        double valor = 0;
        int id_imovel = 0;
        int id_contrato = 0;
        QString competencia;
        bool descontar_repasse = false;
        int id_desconto = 0;
        QString tipo_desconto = QStringLiteral("conserto");
        QString chave_repasse;
        int id_recorrente = 0;
        QDate pago_em;
        double valor_pago = 0;
        QString forma;
        int id_doc_comprovante = 0;
        QString observacoes;
        QString nome_pessoa;      // só para mostrar
        QString descricao_imovel; // só para mostrar
        // A conta de um repasse ainda não feito: o valor lido é o líquido de hoje do repasse (nunca abaixo de zero), e
        // pagá-la é fazer o repasse com esse valor
        bool peloRepasse = false;
    };

    struct Recorrente
    {
        int id = 0;
        QString descricao;
        int id_pessoa = 0;
        QString categoria = QStringLiteral("escritorio");
        double valor = 0;
        int dia = 10;
        int id_imovel = 0;
        QString desde;
        QString ate;
        bool ativo = true;
        QString nome_pessoa; // só para mostrar
    };

    static QList<QPair<QString, QString>> categorias();
    static QString nomeDaCategoria(const QString &codigo);
    static QList<QPair<QString, QString>> formas();
    static QString nomeDaForma(const QString &codigo);

    // situacao: "apagar", "pagas" ou "todas"; categoria vazia = todas
    // Cada gravação confere antes o nível do usuário em contas_pagar (alterar; excluir para apagar) e
    // devolve a recusa pronta em *erro.
    static QList<Conta> listar(const QString &situacao, const QDate &de, const QDate &ate, const QString &categoria);
    static Conta carregar(int id);
    static int salvar(const Conta &conta, QString *erro = nullptr);
    static bool excluir(int id, QString *erro = nullptr);
    static bool pagar(int id, const QDate &data, double valorPago, const QString &forma, QString *erro = nullptr);
    static bool desfazerPagamento(int id, QString *erro = nullptr);
    static bool anexarComprovante(QWidget *pai, int id);
    // O que anexarComprovante faz depois de escolhido o arquivo, sem janela: confere (até 5 MB, PDF,
    // JPEG ou PNG pelos primeiros bytes), guarda em Documentos e liga à conta. O id do documento; 0 com
    // a razão pronta para mostrar em *erro.
    static int guardarComprovante(int id, const QString &arquivo, QString *erro = nullptr);
    static constexpr qint64 maximoDoComprovante = 5 * 1024 * 1024;
    static QString dadosParaPagar(int idPessoa, QString *chavePix = nullptr);

    // As contas a pagar em aberto até uma data (o cartão do início): quantas e quanto
    static bool emAbertoAte(const QDate &ate, int *quantas, double *soma);

    // Recorrentes e contas dos repasses
    static QList<Recorrente> recorrentes();
    static int salvarRecorrente(const Recorrente &recorrente, QString *erro = nullptr);
    static bool excluirRecorrente(int id, QString *erro = nullptr);
    // As contas do mês das recorrentes ativas, só no computador que roda as tarefas; quantas criou,
    // -1 com a recusa em *erro para quem não altera as contas a pagar. A tela que abre o mês a chama
    // como o próprio sistema (Usuarios::PeloSistema): é a geração automática, não um ato do usuário.
    static int gerarRecorrentes(const QDate &mes, QString *erro = nullptr);
    static int diaDoRepasse();
    // Falso com o texto do banco em *erro quando não gravou (o dia de antes continua valendo)
    static bool salvarDiaDoRepasse(int dia, QString *erro = nullptr);
    // As contas dos repasses do mês: quantas criou (-1 com a razão em *erro quando nada pôde ser feito); em
    // *removidas, quantas contas em aberto saíram por o repasse ter ficado sem o que pagar; em *erroAoTirar, a razão
    // quando essas não puderam sair
    static int gerarDosRepasses(const QString &competencia, QString *erro = nullptr, int *removidas = nullptr,
                                QString *erroAoTirar = nullptr);
    // As contas dos repasses do contrato ainda não pagas, do mês `desde` em diante, levadas ao líquido de hoje de cada
    // repasse (depois de um desconto, de um repasse desfeito, do que um mês registrado deixou devendo); a do repasse
    // que ficou sem o que pagar sai. Roda na transação de quem chama; falso com a razão em *erro, e nada muda
    static bool acompanharRepasses(const QString &desde, int idContrato, QString *erro = nullptr);
};
