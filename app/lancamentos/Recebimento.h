#pragma once

#include "lancamentos/Cobrancas.h"

#include <QDate>
#include <QString>

// O recebimento à mão de um lançamento em aberto (inteiro ou em parte, com a multa e os juros do dia)
// e o desfazer de um recebimento lançado errado. Todo o SQL do diálogo "Receber" está aqui.
namespace Recebimento {

// O lançamento em aberto como o diálogo o mostra
struct Aberto
{
    int id = 0;
    int idPessoa = 0;
    int idImovel = 0;
    int idContrato = 0;
    int idCota = 0;
    QString descricao;
    QString vencimento;   // "yyyy-MM-dd" ou vazio
    QString competencia;  // "yyyy-MM"
    QString tipo;
    double valor = 0;
    bool multaCobrada = false; // o restante de um parcial atrasado: a multa já foi cobrada, só rende juros
};

// Lê o lançamento só se ainda está em aberto; falso quando não existe, não está aberto ou a leitura falhou
bool lerAberto(int idLancamento, Aberto *lancamento);

// O grupo do mês: "U-" + a cota quando há cota, senão "C-" + o contrato, senão vazio
QString referenciaDoGrupo(int idContrato, int idCota);

// Vazio quando o recebimento pode ser gravado, senão a razão para o usuário: valor zero, sem data ou
// data no futuro. Receber antes do mês do lançamento ou mais que o devido do dia é aceito.
QString conferir(const Aberto &lancamento, const QDate &pagoEm, qint64 centavosRecebidos,
                 const QDate &hoje = QDate::currentDate());
// Quanto o recebido passa do devido do dia (0 quando não passa de R$ 0,004)
double aMais(qint64 centavosRecebidos, double devido);

// Como um recebimento menor que o valor se divide, pela regra de Imputacao (a mesma da baixa automática do PIX).
// O recebido paga primeiro a multa e os juros do dia e o resto dele, o valor; o restante é o que o dia ainda deve
// (devido − recebido), com a multa e os juros que o recebido não cobriu. Do atrasado, o restante vence no dia do
// pagamento com a multa já cobrada: os dias até ali já estão na conta dele, e a multa não é cobrada duas vezes.
// Receber à mão entre o valor e o devido é um desconto combinado: não deixa restante.
struct Divisao
{
    bool parcial = false;       // o recebido é menos que o valor do lançamento: o que falta fica em aberto
    double valorPago = 0;       // o valor que fica no lançamento pago (a parte do valor que o recebido pagou)
    double encargosPagos = 0;   // a multa e os juros que o recebido pagou
    double restante = 0;        // o lançamento novo, em aberto
    bool restanteVenceNoPagamento = false; // o restante de um atrasado vence no dia do pagamento, sem outra multa
};
// `valor` é o do lançamento e `devido` o cálculo dele no dia do pagamento (Cobrancas::calcular)
Divisao dividir(double valor, const Cobrancas::Calculo &devido, qint64 centavosRecebidos);

enum class Resultado {
    Gravado,     // pago (e, se parcial, com o restante em aberto)
    Recusado,    // entrada inválida; nada gravado
    JaRecebido,  // o lançamento já não estava em aberto (outro computador); nada gravado
    Falhou,      // o banco recusou; tudo desfeito
};

struct Gravacao
{
    Resultado resultado = Resultado::Falhou;
    QString mensagem;        // a razão para o usuário quando não gravou
    int idRestante = 0;      // o lançamento novo com o que falta, no recebimento parcial
    QString grupoQuitado;    // o grupo do mês que ficou sem nada em aberto (cobranças PIX canceladas)
};

// Pede o nível de alterar em Cobranças (sem ele, Recusado com a recusa em mensagem).
// Grava numa transação: marca pago (só se ainda em aberto) e, quando recebido é menos que o valor,
// separa o que falta num lançamento novo em aberto. Depois, sem nada mais em aberto no grupo do mês,
// pede o cancelamento das cobranças PIX dele.
Gravacao receber(int idLancamento, const QDate &pagoEm, qint64 centavosRecebidos, const QString &forma,
                 const QDate &hoje = QDate::currentDate());

// Volta o lançamento pago para em aberto (o valor e o restante de um parcial ficam como estão);
// falso, com a razão em *erro, quando o usuário não pode excluir em Cobranças ou o comando falhou
bool desfazer(int idLancamento, QString *erro = nullptr);
// O mesmo desfazer, na transação de quem chama e sem pedir nível nem recusar o que o acerto da rescisão
// quitou (a reabertura do contrato desfaz assim o acerto); falso com a razão do banco em *motivo
bool voltarAoAberto(int idLancamento, QString *motivo = nullptr);

// "R$ 1.234,56"
QString dinheiro(double valor);
// "1 dia", "3 dias"
QString textoDias(int dias);

} // namespace Recebimento
