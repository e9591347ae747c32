#pragma once

#include "loteamentos/Loteamentos.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class LeituraDireta;

// O que as operações dos loteamentos (Loteamentos.cpp) e a planilha (LoteamentosPlanilha.cpp) usam em comum:
// a leitura dos lotes, a conferência do nível e a gravação de um lote.
namespace LotesNoBanco {

// Os lotes com os seus dados ("%1": a condição sobre imoveis i), na ordem das colunas de loteDa
extern const char *const sqlLotes;
Loteamentos::Lote loteDa(const LeituraDireta &q);

// Os lotes ativos do loteamento na conexão dada, na ordem do loteamento, sem as vendas; falso (e nenhum lote) com o
// erro quando a leitura falha
bool lerLotes(const QSqlDatabase &db, int idGrupo, QList<Loteamentos::Lote> *lotes, QString *erro);

// Toda gravação dos loteamentos confere, dentro da própria operação, o nível de alterar os imóveis
bool podeAlterar(QString *erro);

// Quadra e número nas formas canônicas, os dois preenchidos; falso com o texto da recusa
bool conferirQuadraELote(Loteamentos::Lote &lote, QString *erro);

// Grava lotes numa conexão, sem transação própria (a de salvar, ou a da planilha com um ponto de retorno por
// linha), com os comandos preparados uma vez: a planilha grava milhares
class Gravacao
{
public:
    explicit Gravacao(const QSqlDatabase &db);
    // O lote já conferido (conferirQuadraELote): o novo (id < 1) entra com idNovo, na cidade e UF do
    // loteamento; o existente é gravado por cima (a marca na planta fica). Falso com "Não foi possível gravar
    // o lote: " e o motivo
    bool gravar(Loteamentos::Lote &lote, qint64 idNovo, const QString &cidade, const QString &uf, QString *erro);

private:
    QSqlQuery m_inserir;
    QSqlQuery m_atualizar;
    QSqlQuery m_dados;
};

} // namespace LotesNoBanco
