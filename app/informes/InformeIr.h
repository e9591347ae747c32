#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Os aluguéis do ano para o imposto de renda: o informe de rendimentos de cada proprietário (o aluguel
// recebido na sua parte do imóvel, a taxa de administração e o líquido, mês a mês pela data do pagamento)
// e o comprovante de aluguéis pagos de cada inquilino. Operações estáticas sobre a conexão padrão.
class InformeIr
{
public:
    // Um mês de pagamento de um contrato
    struct Mes
    {
        int mes = 0;       // 1 a 12, o mês da data do pagamento
        double bruto = 0;  // o aluguel (com a multa e os juros) do mês; do proprietário, a parte dele
        double taxa = 0;   // a taxa de administração do mês; 0 no do inquilino
    };

    // Um contrato no ano de uma pessoa
    struct Bloco
    {
        int idContrato = 0;
        QString imovel;        // Imoveis::descricao do imóvel do contrato
        QString contrapartes;  // a outra parte: os pagadores (proprietário) ou os donos (inquilino), por "; "
        QString documentos;    // o CPF/CNPJ das mesmas pessoas, na mesma ordem, por "; " (o vazio ocupa o lugar)
        double percentual = 100; // do proprietário: a parte dele no imóvel (sobre a soma das partes)
        QString endereco;      // o endereço do imóvel como vale (o do prédio quando a unidade não tem o seu)
        double somaDasPartes = 100; // a soma das partes dos donos do imóvel; fora de 100, o informe avisa
        QList<Mes> meses;      // um por mês, em ordem

        double totalBruto() const;
        double totalTaxa() const;
    };

    // O ano de uma pessoa
    struct Resumo
    {
        int idPessoa = 0;
        QString nome;
        QString cpfCnpj; // como gravado
        QList<Bloco> blocos;
        double totalBruto = 0;
        double totalTaxa = 0;
    };

    // Os resumos do ano (pela data do pagamento, de 1º de janeiro a 31 de dezembro), dos proprietários ou dos
    // pagadores, na ordem do nome em português. Lista vazia quando não houve aluguel pago no ano; quando a
    // leitura falha, também vazia, com "Não foi possível ler os aluguéis de <ano>: " e o texto do banco em *erro.
    static QList<Resumo> doAno(int ano, bool proprietario, QString *erro = nullptr);

    // O informe (proprietário) ou o comprovante (inquilino) em HTML
    static QString html(const Resumo &resumo, int ano, bool proprietario);
    // O aviso das partes que não somam 100% (o mesmo da DIMOB), com a soma; vazio quando somam
    static QString avisoDasPartes(const Bloco &bloco);
    // Gera o PDF, guarda em Documentos (contexto 'informe_ir', a pessoa) e abre
    static void emitir(QWidget *pai, const Resumo &resumo, int ano, bool proprietario);

    // O dia de hoje das telas e documentos do informe; os testes trocam a fonte (nula volta ao relógio)
    static QDate hoje();
    static void definirHoje(std::function<QDate()> fonte);

private:
    InformeIr() = delete;
};
