#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

// Os lançamentos do livro mensal: o que cada pagador deve, mês a mês.
namespace Lancamentos {

// (código, nome) dos itens de cobrança ativos, na ordem do catálogo (ordem, depois nome)
QList<QPair<QString, QString>> tipos();
// O nome do item de cobrança; o próprio código quando nenhum item o tem
QString nomeDoTipo(const QString &tipo);
// "yyyy-MM" -> "MM/yyyy"; outro texto volta como veio
QString competenciaBr(const QString &competencia);
// O dinheiro do item fica com o proprietário? Verdadeiro quando nenhum item tem o código
bool tipoFicaComProprietario(const QString &tipo);

// Uma cobrança mensal a mais de um contrato (IPTU, seguro...), cobrada junto com o aluguel
struct Encargo
{
    qint64 id = 0; // 0 = ainda não gravada
    QString tipo = QStringLiteral("extra");
    QString descricao;
    double valor = 0;
    QString inicio; // "yyyy-MM" da primeira; vazio = desde o início do contrato
    int parcelas = 0; // 0 = todo mês enquanto durar o contrato
    bool repassar = true; // o dinheiro vai para o repasse do proprietário
};
// "enquanto durar o contrato" ou "10 parcelas, até 12/2027"
QString descreverParcelas(const Encargo &encargo);
QList<Encargo> encargosDoContrato(qint64 idContrato);
// Deixa as cobranças gravadas do contrato iguais à lista; não abre transação (roda na de quem chama)
bool salvarEncargos(qint64 idContrato, const QList<Encargo> &encargos, QString *erro = nullptr);

// --- As marcas do item de cobrança (o catálogo em ItensDeCobranca.h; lidas pelo mesmo cache de tipos()) ---
// Soma no valor da nota do aluguel? Sem o código no catálogo, só o "aluguel"
bool tipoSomaNaNotaDoAluguel(const QString &tipo);
// Entra na base da taxa de administração? Sem o código no catálogo, o "aluguel" e a "multa"
bool tipoNaBaseDaTaxa(const QString &tipo);

} // namespace Lancamentos
