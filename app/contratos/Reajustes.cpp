#include "contratos/Reajustes.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Transacao.h"
#include "comum/http/OndrelHttp.h"
#include "comuns/Dinheiro.h"
#include "imoveis/Imoveis.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

namespace Reajustes {

namespace {

constexpr qint64 kLimiteDaSerie = 2 * 1024 * 1024;

// "yyyy-MM-dd" sem passar pelo QDate::fromString com formato, que pesa nas listas grandes;
// aceita exatamente o que aquele aceita (dez caracteres, dígitos e traços) e dá data inválida no resto
QDate dataSql(QByteArrayView t)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return QDate();
    int v[3] = {0, 0, 0};
    const int inicio[3] = {0, 5, 8};
    const int tamanho[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = inicio[k]; i < inicio[k] + tamanho[k]; ++i) {
            const char c = t[i];
            if (c < '0' || c > '9')
                return QDate();
            v[k] = v[k] * 10 + (c - '0');
        }
    return QDate(v[0], v[1], v[2]);
}

int serieDoIndice(const QString &indice)
{
    if (indice == QLatin1String("IGP-M"))
        return 189;
    if (indice == QLatin1String("IPCA"))
        return 433;
    if (indice == QLatin1String("INPC"))
        return 188;
    return 0;
}

// Sempre com o índice e o mês do reajuste, para quem lê a mensagem na lista de vários
QString semResposta(const QString &motivo, const QString &indice, const QDate &mes)
{
    return QStringLiteral("Sem resposta do Banco Central (") + motivo + QStringLiteral(") para o %1 de %2.")
        .arg(indice, mes.isValid() ? mes.toString(QStringLiteral("MM/yyyy")) : QStringLiteral("mês inválido"));
}

// Lê a resposta do serviço: os meses publicados até `limite`, na ordem em que vieram
void acumular(const QByteArray &corpo, const QString &indice, const QDate &limite, const RetornoIndice &concluir)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    const QJsonArray lista = doc.isArray() ? doc.array() : QJsonArray();
    QList<QPair<QDate, double>> meses;
    for (const QJsonValue &v : lista) {
        const QJsonObject o = v.toObject();
        const QDate data = QDate::fromString(o.value(QLatin1String("data")).toString(), QStringLiteral("dd/MM/yyyy"));
        bool ok = false;
        // O valor vem como texto com ponto; um número solto (ou outra coisa) não conta
        const double valor = o.value(QLatin1String("valor")).toString().toDouble(&ok);
        if (data.isValid() && ok && std::isfinite(valor) && data <= limite)
            meses.append({data, valor});
    }
    if (meses.size() < 12) {
        concluir(false, 0, QString(),
                 QStringLiteral("O Banco Central ainda não tem 12 meses do %1 até %2.")
                     .arg(indice, limite.toString(QStringLiteral("MM/yyyy"))));
        return;
    }
    const auto ultimos = meses.mid(meses.size() - 12);
    double fator = 1;
    for (const auto &m : ultimos)
        fator *= 1 + m.second / 100;
    // Em % com quatro casas, meio para longe do zero
    const double percentual = std::round((fator - 1) * 1000000.0) / 10000.0;
    const QString periodo = ultimos.first().first.toString(QStringLiteral("MM/yyyy")) + QStringLiteral(" a ")
                            + ultimos.last().first.toString(QStringLiteral("MM/yyyy"));
    concluir(true, percentual, periodo, QString());
}

} // namespace

QString enderecoDoServico()
{
    QString base = CfgApp::valor(QString::fromLatin1(kChaveEndereco), QStringLiteral("https://api.bcb.gov.br")).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("https://api.bcb.gov.br");
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QList<Item> doMes(const QDate &mes)
{
    QList<Item> itens;
    if (!mes.isValid())
        return itens;
    const QDate primeiro(mes.year(), mes.month(), 1);
    const QDate ultimo = primeiro.addMonths(1).addDays(-1);

    // Uma leitura de todos os ativos, com o que a descrição do imóvel pede (Imoveis::descricao
    // de cada um custaria uma consulta por contrato)
    LeituraDireta q(QStringLiteral(
        "SELECT c.id, c.id_imovel, c.inicio, c.mes_reajuste, c.ultimo_reajuste, c.indice_reajuste, c.valor_aluguel, "
        "i.id, i.identificacao, i.tipo, i.endereco, i.nr, COALESCE(g.nome, '') "
        "FROM contratos c LEFT JOIN imoveis i ON i.id = c.id_imovel LEFT JOIN grupos g ON g.id = i.id_grupo "
        "WHERE c.situacao = 'ativo' ORDER BY c.id"));
    while (q.proxima()) {
        const QByteArrayView indice = q.bytes(5);
        if (indice.isEmpty() || indice == "nenhum")
            continue;
        const qint64 mesReajuste = q.inteiro(3);
        if (mesReajuste > 0 && mesReajuste != primeiro.month())
            continue;
        const QDate inicio = dataSql(q.bytes(2));
        if (!inicio.isValid())
            continue;
        if ((mesReajuste > 0 ? int(mesReajuste) : inicio.month()) != primeiro.month())
            continue;
        // Doze meses de contrato até o fim do mês
        if (inicio.addMonths(12) > ultimo)
            continue;
        // Sem reajuste nos últimos dez meses (um reajuste ilegível conta como nenhum)
        const QDate ultimoReajuste = dataSql(q.bytes(4));
        if (ultimoReajuste.isValid() && !(ultimoReajuste.addMonths(10) < primeiro))
            continue;

        Item it;
        it.idContrato = int(q.inteiro(0));
        if (!q.nulo(7))
            it.imovel = Imoveis::comporDescricao(q.texto(8), q.texto(9), q.texto(12), q.texto(10), q.texto(11));
        it.indice = q.texto(5);
        it.valorAtual = q.numero(6);
        itens.append(it);
    }
    if (itens.isEmpty())
        return itens;

    // Os locatários dos contratos do mês numa consulta só (os ids são inteiros do próprio banco)
    QStringList ids;
    ids.reserve(itens.size());
    QHash<int, qsizetype> posicao;
    posicao.reserve(itens.size());
    for (qsizetype i = 0; i < itens.size(); ++i) {
        ids << QString::number(itens.at(i).idContrato);
        posicao.insert(itens.at(i).idContrato, i);
    }
    LeituraDireta loc(QStringLiteral("SELECT cp.id_contrato, p.nome FROM contrato_pessoas cp "
                                     "JOIN pessoas p ON p.id = cp.id_pessoa "
                                     "WHERE cp.papel = 'locatario' AND cp.id_contrato IN (%1) "
                                     "ORDER BY cp.id_contrato, p.nome")
                          .arg(ids.join(QLatin1Char(','))));
    while (loc.proxima()) {
        const auto it = posicao.constFind(int(loc.inteiro(0)));
        if (it == posicao.constEnd())
            continue;
        QString &nomes = itens[*it].locatarios;
        if (!nomes.isEmpty())
            nomes += QStringLiteral(" e ");
        nomes += loc.texto(1);
    }
    return itens;
}

bool temNoBancoCentral(const QString &indice) { return serieDoIndice(indice) > 0; }

void buscarIndice(QNetworkAccessManager *rede, const QString &indice, const QDate &mes, RetornoIndice concluir,
                  int tempoLimiteMs)
{
    if (!concluir)
        concluir = [](bool, double, const QString &, const QString &) {};
    const int serie = serieDoIndice(indice);
    if (serie == 0) {
        concluir(false, 0, QString(), indice + QStringLiteral(" não está no Banco Central: digite o percentual."));
        return;
    }
    if (!rede || !mes.isValid()) {
        concluir(false, 0, QString(), semResposta(rede ? QStringLiteral("mês inválido") : QStringLiteral("sem conexão"), indice, mes));
        return;
    }
    const QDate primeiro(mes.year(), mes.month(), 1);
    const QString de = primeiro.addMonths(-24).toString(QStringLiteral("dd/MM/yyyy"));
    const QString ate = primeiro.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    const QDate limite = primeiro.addMonths(-1);

    QNetworkRequest pedido(QUrl(enderecoDoServico()
                                + QStringLiteral("/dados/serie/bcdata.sgs.%1/dados?formato=json&dataInicial=%2&dataFinal=%3")
                                      .arg(QString::number(serie), de, ate)));
    // Um serviço que aceita e para de mandar não prende a tela: o Qt abandona e dá erro de rede
    pedido.setTransferTimeout(tempoLimiteMs);
    OndrelHttp::pedirSemCompressao(pedido);
    QNetworkReply *resposta = rede->get(pedido);
    // 24 meses de uma série são poucos KB
    OndrelHttp::acompanhar(resposta, kLimiteDaSerie);

    // Uma chamada só, venha pelo fim da resposta ou pela destruição dela junto com o gerenciador
    auto chamada = std::make_shared<bool>(false);
    QObject::connect(resposta, &QNetworkReply::finished, resposta, [resposta, indice, mes, limite, concluir, chamada]() {
        resposta->deleteLater();
        if (*chamada)
            return;
        *chamada = true;
        // Só a série que chegou inteira: cortada, faltariam os últimos meses e o índice sairia menor
        QByteArray corpo;
        QString motivo;
        if (!OndrelHttp::inteira(resposta, &corpo, &motivo)) {
            concluir(false, 0, QString(), semResposta(motivo, indice, mes));
            return;
        }
        if (resposta->error() != QNetworkReply::NoError) {
            concluir(false, 0, QString(), semResposta(resposta->errorString(), indice, mes));
            return;
        }
        acumular(corpo, indice, limite, concluir);
    });
    QObject::connect(resposta, &QObject::destroyed, [concluir, chamada, indice, mes]() {
        if (*chamada)
            return;
        *chamada = true;
        // Fora do destrutor de quem levou o gerenciador junto
        QTimer::singleShot(0, [concluir, indice, mes]() {
            concluir(false, 0, QString(), semResposta(QStringLiteral("pedido cancelado"), indice, mes));
        });
    });
}

double novoValor(double valorAtual, double percentual)
{
    // Pelo arredondamento do dinheiro de todo o programa: o meio centavo que o double guarda um fio abaixo sobe
    return Dinheiro::arredondar(valorAtual * (100 + percentual) / 100);
}

QDate dataDoReajuste(const QDate &mes, const QDate &hoje)
{
    if (!mes.isValid())
        return hoje;
    const QDate ultimo = QDate(mes.year(), mes.month(), 1).addMonths(1).addDays(-1);
    // Gravar o dia de hoje num reajuste atrasado empurraria o próximo um ano: a conta dos dez meses
    // contaria de hoje, não do mês do aniversário
    return hoje.isValid() && hoje < ultimo ? hoje : ultimo;
}

bool podeAplicar(QString *erro) { return Usuarios::exigirNivel(QStringLiteral("contratos"), 2, erro); }

bool aplicar(int idContrato, const QString &indice, double percentual, const QString &periodo, const QDate &data,
             QString *erro)
{
    auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    // O nível vale aqui, não só no botão
    QString recusa;
    if (!podeAplicar(&recusa))
        return falhar(recusa);
    if (!std::isfinite(percentual))
        return falhar(QStringLiteral("percentual inválido"));
    if (!data.isValid())
        return falhar(QStringLiteral("data do reajuste inválida"));

    QSqlQuery atual;
    atual.prepare(QStringLiteral("SELECT valor_aluguel FROM contratos WHERE id = ?"));
    atual.addBindValue(idContrato);
    if (!atual.exec() || !atual.next())
        return falhar(QStringLiteral("contrato não encontrado"));
    const double anterior = atual.value(0).toDouble();
    atual.finish();

    // Sem transação própria as duas gravações poderiam ficar pela metade: melhor não gravar
    Transacao t;
    if (!t.ok())
        return falhar(QStringLiteral("não foi possível começar a gravação: ") + t.erro());

    const double novo = novoValor(anterior, percentual);
    const QString dia = data.toString(QStringLiteral("yyyy-MM-dd"));
    QSqlQuery upd;
    upd.prepare(QStringLiteral("UPDATE contratos SET valor_aluguel = ?, ultimo_reajuste = ? WHERE id = ?"));
    upd.addBindValue(QString::number(novo, 'f', 2));
    upd.addBindValue(dia);
    upd.addBindValue(idContrato);

    QString erroId;
    QSqlQuery ins;
    ins.prepare(QStringLiteral("INSERT INTO contrato_reajustes (id, id_contrato, data, indice, percentual, periodo, "
                               "valor_anterior, valor_novo, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));

    QStringList motivos;
    bool ok = upd.exec() && upd.numRowsAffected() == 1;
    if (!ok)
        motivos << (upd.lastError().isValid() ? ErroDoBanco::texto(upd.lastError()) : QStringLiteral("contrato não encontrado"));
    if (ok) {
        const qint64 id = DbLocal::novoId(QStringLiteral("contrato_reajustes"), &erroId);
        ok = id > 0;
        if (!ok)
            motivos << (erroId.isEmpty() ? QStringLiteral("sem número para o reajuste") : erroId);
        else {
            ins.addBindValue(id);
            ins.addBindValue(idContrato);
            ins.addBindValue(dia);
            // Um texto nulo do Qt iria como NULL; a coluna guarda vazio
            ins.addBindValue(indice.isNull() ? QStringLiteral("") : indice);
            ins.addBindValue(QString::number(percentual, 'f', 4));
            ins.addBindValue(periodo.isNull() ? QStringLiteral("") : periodo);
            ins.addBindValue(QString::number(anterior, 'f', 2));
            ins.addBindValue(QString::number(novo, 'f', 2));
            ins.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            ok = ins.exec();
            if (!ok)
                motivos << ErroDoBanco::texto(ins.lastError());
        }
    }
    if (ok) {
        ok = t.confirmar();
        if (!ok)
            motivos << t.erro();
    }
    if (!ok) {
        t.desfazer();
        motivos.removeAll(QString());
        return falhar(motivos.isEmpty() ? QStringLiteral("não foi possível gravar o reajuste") : motivos.join(QLatin1Char(' ')));
    }
    return true;
}

} // namespace Reajustes
