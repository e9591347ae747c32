#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class QTableWidget;

// Dados das telas dos avisos nos testes: pessoas, lançamentos em aberto e linhas do registro gravados direto
// no banco do teste, como o modelo dos avisos os lê, e o relógio dos avisos parado numa hora.
namespace AvisosTelas {

// O relógio dos avisos parado em data e hora; relogioDoSistema() o devolve
void pararRelogio(const QDateTime &quando);
void relogioDoSistema();

// Uma pessoa que quer os dois canais; devolve o id
int pessoa(const QString &nome, const QString &email, const QString &celular);
// Um lançamento aberto do contrato (grupo "C-" + contrato)
void lancamento(int idPessoa, int idContrato, const QString &competencia, const QDate &vencimento, double valor);
// Uma linha do registro dos avisos; devolve o id. Sem causa, a linha fica como as gravadas antes de haver a
// coluna (causa ''); com ela, o código gravado ("sem_conexao", ...)
int registro(int id, const QString &dataHora, const QString &tipo, const QString &canal, const QString &referencia,
             const QString &competencia, int idPessoa, const QString &destino, double valor, bool sucesso,
             const QString &detalhe, const QString &causa = QString());

// Este computador numa rede sem ser o responsável (os avisos não saem daqui)
void computadorNaoResponsavel();

// O texto da célula (vazio sem item)
QString celula(const QTableWidget *tabela, int linha, int coluna);

} // namespace AvisosTelas
