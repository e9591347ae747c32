#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QWidget;

// Os repasses aos proprietários: o que cada um tem a receber no mês pelo que os inquilinos pagaram nele
// (regime de caixa), o registro do repasse e os descontos, o extrato e os avisos, e as comissões dos
// corretores. Operações estáticas sobre a conexão padrão.
class Repasses
{
public:
    // Um lançamento pago no mês dentro de uma linha, com a parte do proprietário
    struct Item
    {
        QString pago_em;
        QString descricao;
        double valor = 0;
        bool naBaseDaTaxa = false;
    };

    // Uma linha do mês: um contrato e um proprietário do imóvel
    struct Linha
    {
        int id_contrato = 0;
        int id_pessoa = 0;
        QString proprietario;
        QString imovel;
        QString inquilino;
        double percentual = 100;
        double recebido = 0;
        double base_taxa = 0;
        double taxa_pct = 0;
        double taxa_valor = 0;
        double descontos = 0;
        double valor = 0;
        double intermediacao = 0;
        QList<Item> itens;
        QList<QPair<QString, double>> listaDescontos;
        int id = 0;
        QString repassado_em;
        QString forma;
        QString observacao;
        double valorCalculado = 0;
        // A soma das partes de todos os proprietários do imóvel (cada parte não positiva conta 100): cada um
        // recebe a sua parte sobre essa soma; fora de 100 a tela avisa antes de repassar
        double somaDosPercentuais = 100;
        // O que um mês registrado antes deixou este dono devendo no contrato, descontado aqui (já em descontos e na
        // primeira linha de listaDescontos); 0 quando não há
        double saldoDevedor = 0;
        QString mesDoSaldoDevedor; // o mês registrado que o deixou, "yyyy-MM"
        bool contratoEncerrado = false;
    };

    struct Desconto
    {
        int id = 0;
        QString descricao;
        double valor = 0;
        QString tipo;
    };

    struct Comissao
    {
        int id_corretor = 0;
        QString corretor;
        QString imovel;
        double intermediacao = 0;
        double percentual = 0;
        double valor = 0;
        bool repassado = false;
    };

    // O cálculo do mês ("yyyy-MM"); uma leitura que falhou põe o texto do banco em *erro (as linhas
    // então não são o mês inteiro)
    static QList<Linha> doMes(const QString &competencia, QString *erro = nullptr);
    // As mesmas linhas do mês, só as dos contratos dados (as contas dos repasses pedem só as suas)
    static QList<Linha> doMesDosContratos(const QString &competencia, const QList<int> &idsContratos, QString *erro = nullptr);
    // O texto da linha de desconto do que um mês registrado deixou o proprietário devendo
    static QString textoDoSaldoDevedor(const QString &competencia);
    // Se as partes do imóvel da linha somam 100
    static bool partesSomam100(const Linha &linha);

    // A chave que liga o repasse à sua conta a pagar: "mês|contrato|proprietário"
    static QString chave(const QString &competencia, int idContrato, int idPessoa);

    // Registro do repasse (e a conta do repasse paga junto, na mesma transação)
    static bool marcarRepassado(const QString &competencia, const Linha &linha, const QDate &data, const QString &forma,
                                const QString &observacao, QString *erro = nullptr);
    static bool desfazer(int id, QString *erro = nullptr);

    // Descontos do mês de um contrato
    static QList<Desconto> descontos(const QString &competencia, int idContrato);
    // Feito o repasse do contrato no mês, os descontos dele nesse mês ficam como estavam (o líquido gravado
    // e o extrato são os daquele dia): vazio quando ainda podem mudar, senão a razão pronta para mostrar
    // (*naoConferiu diz quando a razão é a leitura que falhou)
    static QString descontosTravados(const QString &competencia, int idContrato, bool *naoConferiu = nullptr);
    static bool adicionarDesconto(const QString &competencia, int idContrato, const QString &tipo, const QString &descricao,
                                  double valor, QString *erro = nullptr);
    static bool excluirDesconto(int id, QString *erro = nullptr);
    // Quem ficaria devendo no mês com mais um desconto de `valor` no contrato (no lugar do desconto
    // `idSubstituido`, quando é a mudança de um que já existe): o nome de cada proprietário cujo líquido de hoje
    // ficaria abaixo de zero e quanto ele deveria, na ordem das linhas; vazia quando ninguém fica devendo (o imóvel
    // sem proprietário cadastrado não tem quem deva)
    static QList<QPair<QString, double>> quemFicaDevendo(const QString &competencia, int idContrato, double valor,
                                                         int idSubstituido = 0);
    // O aviso antes de gravar um desconto que deixa proprietário devendo ("Com este desconto, ... fica devendo
    // R$ ..."); vazio quando ninguém fica devendo
    static QString avisoDoDesconto(const QString &competencia, int idContrato, double valor, int idSubstituido = 0);
    static QList<QPair<QString, QString>> tiposDeDesconto();
    static QString nomeDoTipoDeDesconto(const QString &tipo);
    static bool tipoDeDescontoDedutivel(const QString &tipo);

    static QList<QPair<QString, QString>> formas();
    static QString nomeDaForma(const QString &forma);

    // Extrato do proprietário e avisos
    static QString extratoHtml(int idPessoa, const QString &competencia);
    static QByteArray emitirExtrato(QWidget *pai, int idPessoa, const QString &competencia, bool abrir);
    static void enviarExtratoPorEmail(QWidget *pai, int idPessoa, const QString &competencia,
                                      std::function<void(bool, const QString &)> fim);
    static void avisarPorWhatsApp(int idPessoa, const QString &competencia,
                                  std::function<void(bool, bool, const QString &)> fim);

    // Comissões dos corretores no mês
    static QList<Comissao> comissoesDoMes(const QString &competencia);

private:
    // Um desconto a mais (e talvez um a menos) num contrato, para ver o mês antes de gravá-lo
    struct Simulacao
    {
        int idContrato = 0;
        double valor = 0;
        int semDesconto = 0; // o desconto que o novo substitui; 0 = nenhum
    };
    // O cálculo do mês só dos contratos da lista (ids em JSON, "[1,2]"); vazia = todos. O extrato de um dono
    // e as comissões pedem só os contratos que lhes interessam, com as mesmas linhas que doMes daria a eles.
    static QList<Linha> calcular(const QString &competencia, const QString &soContratos, const Simulacao *simulacao = nullptr,
                                 QString *erro = nullptr);
};
