#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "vistorias/Vistorias.h"

class QWidget;

// O encerramento do contrato com o acerto de saída: o aluguel do mês da saída pelos dias usados, a
// multa por devolver antes do prazo (Lei 8.245/91, art. 4º), as cobranças em aberto e os outros
// débitos e créditos. Nada do acerto fica gravado como tal: só os lançamentos, o contrato encerrado
// e o termo em Documentos.
namespace Rescisao {

// Dinheiro comparado com esta folga: conta (aparece, é lançado) só o que passa dela
inline constexpr double kFolga = 0.004;

// Uma linha do acerto
struct ItemAcerto
{
    QString descricao;
    double valor = 0;     // em reais
    bool credito = false; // verdadeiro: crédito do inquilino (a imobiliária deve); falso: débito dele
};

// O acerto de saída de um contrato, enquanto o diálogo do encerramento está aberto
struct Acerto
{
    explicit Acerto(int contrato = 0) : idContrato(contrato) {}

    int idContrato = 0;
    QDate dataSaida = QDate::currentDate();                // entrega das chaves
    QDate vencimento = QDate::currentDate().addDays(5);    // de tudo o que o acerto lança
    double valorAluguel = 0;                               // o aluguel do contrato
    int diasUsados = 0;                                    // dias do mês da saída que contam
    int diasDoMes = 0;
    double aluguelProporcional = 0;                        // o usuário pode trocar no diálogo
    qint64 idAluguelDoMes = 0;                             // o menor id entre os aluguéis do mês da saída não cancelados
    bool aluguelPago = false;                              // há aluguel do mês da saída e nenhum ficou em aberto
    double valorPago = 0;                                  // a parte de aluguel já recebida (sem multa e juros)
    QList<qint64> aluguelEmAberto;                         // os aluguéis do mês da saída ainda em aberto, por id
    QDate fimDoPrazo;                                      // inválida quando o contrato não tem prazo
    int diasDoPrazo = 0;                                   // as duas pontas contadas
    int diasQueFaltam = 0;
    double multaAlugueis = 3;                              // a multa do contrato, em aluguéis
    bool dispensarMulta = false;
    double valorMulta = 0;                                 // o usuário pode trocar no diálogo
    QList<ItemAcerto> emAberto;                            // cobranças em aberto até o mês da saída (débitos)
    double totalEmAberto = 0;
    QList<qint64> idsACancelar;                            // em aberto de meses depois da saída
    QString aCancelar;                                     // as descrições delas, juntas por ", "
    QList<ItemAcerto> itens;                               // reparos, caução, linhas digitadas

    // O que falta pagar do aluguel do mês da saída (o proporcional menos a parte já recebida)
    double aluguelAPagar() const;
    // O que o inquilino pagou de aluguel do mês da saída além dos dias usados
    double aluguelADevolver() const;
    double totalDebitos() const;
    double totalCreditos() const;
    // As linhas dos créditos, na ordem do termo: os dias pagos e não usados do aluguel do mês da saída, depois os
    // créditos digitados (só os que passam da folga)
    QList<ItemAcerto> linhasDeCredito() const;
    // Débitos menos créditos: acima da folga o inquilino paga, abaixo de -folga recebe
    double saldo() const;
};

// Preenche o acerto pelo banco (contrato, aluguel do mês da saída, prazo e multa, cobranças em
// aberto); não mexe em vencimento nem em itens. Sem contrato ou com data de saída inválida, nada muda.
void calcular(Acerto &acerto);

// O acerto novo do diálogo: hoje, vencimento daqui a 5 dias, multa de 3 aluguéis, os reparos dados
// como débitos e, para garantia "caucao", a devolução da caução como crédito
Acerto acertoInicial(int idContrato, const QList<Vistorias::Reparo> &reparos);

// --- Textos e consultas de apoio (termo, diálogo e encerramento) ---
QString dataCurta(const QDate &data);                 // "dd/MM/yyyy"; vazio se inválida
QString valorEmReais(double valor);                   // "R$ 1.200,50"
int imovelDoContrato(int idContrato);                 // 0 quando não acha
// nome (cpf_cnpj) de cada linha da consulta (um "?" ligado ao id, colunas nome e cpf_cnpj)
QStringList rotulosDePessoas(const QString &consulta, qint64 id);
QStringList locatariosDoContrato(int idContrato);
// O primeiro nome da lista cortado antes do primeiro " (" (o nome sem o documento)
QString nomeSemDocumento(const QString &rotulo);

// O termo de rescisão e acerto de contas em HTML (sem html nem body)
QString termoHtml(const Acerto &acerto);
// "Rescisao contrato 12 - Ana Souza.pdf", já seguro para nome de arquivo
QString nomeDoTermo(const Acerto &acerto);

// As explicações e o resumo que o diálogo mostra, e a pergunta antes de gravar
QString textoDoAluguel(const Acerto &acerto);
QString textoDaMulta(const Acerto &acerto);
QString resumoHtml(const Acerto &acerto);
QString confirmacao(const Acerto &acerto);
// Uma linha com valor e sem descrição: o texto da recusa; vazio quando está tudo descrito
QString conferirItens(const Acerto &acerto);

// --- Gravações ---
// Só encerra o contrato na data, sem lançar nada
bool encerrarSemAcerto(int idContrato, const QDate &data, QString *erro = nullptr);
// Lança o acerto numa transação só: aluguel do mês da saída, multa, outros débitos, cancelamento do
// que vence depois, os créditos do inquilino quitando o que o termo conta como débito (o de quem paga o acerto antes, o
// mais antigo antes) e o contrato encerrado. Falhou: nada muda e *erro tem a razão do banco. Quando o contrato
// já não está ativo, ou o aluguel do mês da saída não está mais como no cálculo (recebido, cancelado ou lançado
// em outro computador), recusa e *desatualizado fica verdadeiro: o acerto tem de ser calculado de novo.
bool gravarAcerto(const Acerto &acerto, QString *erro = nullptr, bool *desatualizado = nullptr);
// Na transação de quem reabre o contrato: desfaz o que os créditos do acerto quitaram no livro (cada cobrança volta a
// aberto, inteira, com o restante que o acerto separou de volta nela) e tira o aluguel negativo dos dias não usados.
// Recusa (*recusado verdadeiro, a razão para o usuário em *erro), quando o repasse do mês em que o acerto quitou já foi
// feito: o negativo e o que a caução pagou estão no líquido dele. Falso também com a razão do banco
bool desfazerCreditos(int idContrato, QString *erro = nullptr, bool *recusado = nullptr);
// Guarda o PDF do termo em Documentos sob o contrato; o id da linha, ou 0 com a razão em *erro
qint64 guardarTermo(const Acerto &acerto, const QByteArray &pdf, QString *erro = nullptr);
// Depois de gravado o acerto: faz o PDF do termo, guarda (perguntando se tenta de novo quando não
// guardou) e abre. Verdadeiro quando o termo ficou em Documentos.
bool emitirTermo(QWidget *pai, const Acerto &acerto);

// O diálogo do acerto; verdadeiro quando o contrato foi encerrado
bool executar(QWidget *pai, int idContrato);

} // namespace Rescisao
