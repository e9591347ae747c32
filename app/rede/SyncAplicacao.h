#pragma once

// O que a aplicação de um lote recebido usa em mais de um arquivo de app/rede (as regras de conflito em
// SyncLotesAplicar.cpp, os recebimentos em SyncRecebimentos.cpp). Só para dentro de app/rede.

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace SyncAplicacao {

// As colunas de uma tabela como o banco daqui as tem
struct InfoTabela
{
    QSet<QString> nomesDasColunas;
    QStringList colunasChave; // na ordem das colunas da tabela
    QHash<QString, int> posicao; // ordem das colunas (a chave guardada pelos gatilhos segue esta ordem)
    // As colunas que um lote recebido pode gravar: todas, menos no cadastro da imobiliária, em que só
    // a chave e as colunas sincronizadas (o token, a chave dos dados e o resto são deste computador)
    QSet<QString> gravaveis;
};
const InfoTabela &colunasDaTabela(const QString &tabela);

// O valor que vai para o banco: inteiro, real, texto ou NULL (também para listas e objetos)
QVariant valorDoJson(const QJsonValue &v);
QVariant nulo();
// O texto com que os valores são comparados: NULL como texto vazio, números em decimal
inline QString textoDe(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
QString erroDa(const QSqlQuery &q);
// O id de uma chave {"id": n}; 0 quando a chave é outra
qint64 idDaChave(const QJsonObject &k);

// Condição, valores e texto da chave de uma linha
struct Chave
{
    QString condicao;
    QVariantList valores;
    QList<QPair<QString, QJsonValue>> membros; // na ordem das colunas da tabela

    // O JSON da chave, com os membros na ordem das colunas, como os gatilhos gravam (montado só quando
    // alguém procura as mudanças daqui da linha)
    const QString &texto() const;

private:
    mutable std::optional<QString> m_texto;
};
// A chave de uma linha a partir de (coluna, valor JSON)
Chave montarChave(const InfoTabela &info, QList<QPair<QString, QJsonValue>> membros);

// Uma mudança deste computador na mesma linha, com o estado do lote que a levou
struct MudancaLocal
{
    qint64 id = 0;
    QChar operacao;
    QStringList mudaram;
    bool empacotada = false;
    bool temLote = false; // o lote dela está em sync_lotes_enviados
    qint64 seq = 0;
    QString criadaEm;
    bool poePago = false; // a linha ficou paga por ela (um recebimento feito aqui)

    // Ainda sem lugar na ordem do servidor antes de S
    bool pendente(qint64 s) const { return !empacotada || (temLote && (seq == 0 || seq > s)); }
    // Ainda pode deixar de ir: solta, ou num lote que o servidor não confirmou
    bool semConfirmacao() const { return !empacotada || (temLote && seq == 0); }
};

struct Apagado
{
    QString tabela;
    qint64 id;
    QString rotulo;
};

// Um lançamento recebido e mudado de valor em computadores diferentes sem um ver o outro
struct ValorERecebimento
{
    bool valorAqui = false;  // o valor foi mudado aqui (e recebido lá); senão, recebido aqui (e o valor, lá)
    bool acertaAqui = false; // a mudança daqui vem depois na ordem do servidor: este computador acerta o lançamento
    double valor = 0;        // o valor que o lançamento passou a ter
    bool avisar = true;      // o acerto que só refaz o que já foi dito (a cadeia mexida depois) não diz de novo
};

class Aplicacao
{
public:
    qint64 seq = 0;
    qint64 computador = 0; // o computador que mandou o lote
    QString origem;
    QStringList avisos;
    QList<QPair<QString, QJsonObject>> inseridas;
    QList<Apagado> apagados;
    // Fotos cujas linhas o lote apagou: os arquivos saem só depois do commit
    QList<QPair<QString, QJsonObject>> fotosApagadas;
    // Os lançamentos que o lote recebe (as colunas da alteração que os põe pagos) e o que ficou decidido
    // para cada um neste lote. Cada recebimento leva os restantes que separou, e os que o recebimento de
    // um restante separou dele (origemNoLote: o restante e o lançamento de que ele saiu, ambos no lote):
    // somados, o que foi recebido lá e o que ficou em aberto
    QHash<qint64, QJsonObject> recebimentos;
    QHash<qint64, qint64> origemNoLote;
    QHash<qint64, double> recebidosNoLote;
    QHash<qint64, double> restantes;
    QHash<qint64, int> destinos;
    // Os lançamentos com recebimento e mudança de valor feitos sem um ver o outro, na ordem em que apareceram
    QList<qint64> ordemDosValores;
    QHash<qint64, ValorERecebimento> valores;
    // Os lançamentos que um recebimento que não valeu levou (lidos uma vez por lote)
    std::optional<QSet<qint64>> descartados;
    // Os recebimentos que não valeram do computador que mandou o lote: o lançamento e o lote em que chegaram
    std::optional<QHash<qint64, qint64>> recebimentosDescartados;
    QString erro;

    // As consultas ficam preparadas durante o lote: num lote grande o mesmo texto roda milhares de vezes
    QSqlQuery &consulta(const QString &sql);
    bool rodar(const QString &sql, const QVariantList &valores, QSqlQuery **saida = nullptr);
    void esquecerConsultas() { m_consultas.clear(); }

    // As tabelas em que este computador tem mudanças registradas: nas outras não há o que procurar
    void lerTabelasComMudancas();
    void mudouAqui(const QString &tabela) { m_tabelasComMudancas.insert(tabela); }
    bool temMudancasAqui(const QString &tabela) const { return m_todasComMudancas || m_tabelasComMudancas.contains(tabela); }

    QList<MudancaLocal> mudancasLocais(const QString &tabela, const Chave &chave);
    // As colunas que este computador mudou e o servidor ainda não pôs antes deste lote ("*": a linha foi criada aqui)
    QSet<QString> colunasPendentes(const QList<MudancaLocal> &locais) const;

private:
    QHash<QString, std::shared_ptr<QSqlQuery>> m_consultas;
    QSet<QString> m_tabelasComMudancas;
    bool m_todasComMudancas = false;
};

QString agoraMenos15Minutos();
// A mudança daqui, confirmada antes deste lote, que quem o mandou não tinha visto (pela base, ou pelos 15
// minutos quando o lote não a traz)
bool naoVista(const MudancaLocal &m, qint64 s, qint64 base, const QString &limite);
// Mudança desta coluna feita aqui, confirmada antes deste lote e que quem o mandou não tinha visto
bool alteracaoNaoVista(const QList<MudancaLocal> &locais, qint64 s, qint64 base, const QString &coluna, const QString &limite);

// Grava aqui com a captura ligada, para que a gravação vá a todos os computadores
bool gravarParaARede(Aplicacao &ap, const QString &tabela, const QString &sql, const QVariantList &valores);

} // namespace SyncAplicacao
