#include "financeiro/ContasPagar.h"

#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Dinheiro.h"
#include "financeiro/Repasses.h"
#include "lancamentos/Lancamentos.h"
#include "rede/SyncRede.h"
#include "usuarios/Usuarios.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

// As contas de todo mês e as contas dos repasses: as duas nascem por ContasPagar::salvar, uma vez por mês
// (recorrente) ou por chave do repasse, só no computador que roda as tarefas da imobiliária.

namespace {

QString doisDecimais(double v) { return QString::number(Dinheiro::arredondar(v), 'f', 2); }
QString texto(const QString &s) { return s.isNull() ? QStringLiteral("") : s; }
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

int diaValido(int dia) { return std::clamp(dia, 1, 28); }

// Os pares "recorrente|mês" que este computador já gerou. Guardados em cfg_app, do computador que gera:
// o par fica mesmo depois que o usuário apaga a conta, e a conta apagada não volta naquele mês.
const QString chaveDasGeradas = QStringLiteral("contas_recorrentes_geradas");

QSet<QString> geradas()
{
    const QStringList lista = CfgApp::valor(chaveDasGeradas).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(lista.cbegin(), lista.cend());
}

bool guardarGeradas(const QSet<QString> &pares, const QSet<int> &existentes, QString *erro)
{
    // Só as das recorrentes que ainda existem; em ordem, para o texto não mudar à toa
    QStringList lista;
    for (const QString &p : pares)
        if (existentes.contains(p.section(QLatin1Char('|'), 0, 0).toInt()))
            lista << p;
    lista.sort();
    return CfgApp::salvar(chaveDasGeradas, lista.join(QLatin1Char(' ')), erro);
}

} // namespace

QList<ContasPagar::Recorrente> ContasPagar::recorrentes()
{
    QList<Recorrente> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT r.id, r.descricao, r.id_pessoa, r.categoria, r.valor, r.dia, r.id_imovel, r.desde, "
                               "r.ate, r.ativo, p.nome FROM contas_pagar_recorrentes r "
                               "LEFT JOIN pessoas p ON p.id = r.id_pessoa AND r.id_pessoa > 0 "
                               "ORDER BY r.ativo DESC, ")
                + DbLocal::ordemAlfabetica(QStringLiteral("r.descricao")) + QStringLiteral(", r.id")))
        return lista;
    while (q.next()) {
        Recorrente r;
        r.id = q.value(0).toInt();
        r.descricao = q.value(1).toString();
        r.id_pessoa = q.value(2).toInt();
        r.categoria = q.value(3).toString();
        r.valor = q.value(4).toDouble();
        r.dia = q.value(5).toInt();
        r.id_imovel = q.value(6).toInt();
        r.desde = q.value(7).toString();
        r.ate = q.value(8).toString();
        r.ativo = q.value(9).toInt() == 1;
        if (r.id_pessoa > 0)
            r.nome_pessoa = q.value(10).toString();
        lista << r;
    }
    return lista;
}

int ContasPagar::salvarRecorrente(const Recorrente &recorrente, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return 0;
    // Um dia que nenhum mês tem é engano de quem chamou; 29 a 31 vencem no dia 28, que todo mês tem
    if (recorrente.dia < 1 || recorrente.dia > 31) {
        if (erro)
            *erro = QStringLiteral("O dia do vencimento precisa ser de 1 a 31 (do dia 29 em diante a conta vence no dia 28).");
        return 0;
    }
    int id = recorrente.id;
    QSqlQuery q;
    if (id <= 0) {
        QString motivo;
        const qint64 novo = DbLocal::novoId(QStringLiteral("contas_pagar_recorrentes"), &motivo);
        if (novo <= 0) {
            if (erro)
                *erro = QStringLiteral("Não foi possível numerar a conta recorrente.\n") + motivo;
            return 0;
        }
        id = static_cast<int>(novo);
        q.prepare(QStringLiteral("INSERT INTO contas_pagar_recorrentes (id, descricao, id_pessoa, categoria, valor, dia, "
                                 "id_imovel, desde, ate, ativo, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(id);
    } else {
        q.prepare(QStringLiteral("UPDATE contas_pagar_recorrentes SET descricao = ?, id_pessoa = ?, categoria = ?, "
                                 "valor = ?, dia = ?, id_imovel = ?, desde = ?, ate = ?, ativo = ? WHERE id = ?"));
    }
    q.addBindValue(texto(recorrente.descricao.trimmed().left(120)));
    q.addBindValue(recorrente.id_pessoa);
    q.addBindValue(texto(recorrente.categoria));
    q.addBindValue(doisDecimais(recorrente.valor));
    q.addBindValue(diaValido(recorrente.dia));
    q.addBindValue(recorrente.id_imovel);
    q.addBindValue(texto(recorrente.desde));
    q.addBindValue(texto(recorrente.ate));
    q.addBindValue(recorrente.ativo ? 1 : 0);
    if (recorrente.id <= 0)
        q.addBindValue(agora());
    else
        q.addBindValue(id);
    if (!q.exec()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar a conta recorrente.\n") + ErroDoBanco::texto(q.lastError());
        return 0;
    }
    if (recorrente.id > 0 && q.numRowsAffected() < 1) {
        if (erro)
            *erro = QStringLiteral("A conta recorrente não existe mais.");
        return 0;
    }
    return id;
}

bool ContasPagar::excluirRecorrente(int id, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 3, erro))
        return false;
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM contas_pagar_recorrentes WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível excluir a conta recorrente.\n") + ErroDoBanco::texto(q.lastError());
        return false;
    }
    return true;
}

int ContasPagar::gerarRecorrentes(const QDate &mes, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return -1;
    if (!SyncRede::tarefaDesteComputador() || !mes.isValid())
        return 0;
    const QString competencia = mes.toString(QStringLiteral("yyyy-MM"));

    // As recorrentes que já têm a conta do mês, numa consulta só
    QSet<int> comConta;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT id_recorrente FROM contas_pagar WHERE competencia = ? AND id_recorrente > 0"));
        q.addBindValue(competencia);
        if (!q.exec())
            return 0; // sem saber o que já existe, nada é criado
        while (q.next())
            comConta.insert(q.value(0).toInt());
    }

    // As contas do mês e os pares que as lembram vão juntos: sem o par gravado, a conta apagada depois voltaria
    Transacao t;
    if (!t.ok())
        return 0;
    QSet<QString> pares = geradas();
    bool mudou = false;
    QSet<int> existentes;
    int criadas = 0;
    for (const Recorrente &r : recorrentes()) {
        existentes.insert(r.id);
        if (!r.ativo)
            continue;
        if ((!r.desde.isEmpty() && competencia < r.desde) || (!r.ate.isEmpty() && competencia > r.ate))
            continue;
        const QString par = QStringLiteral("%1|%2").arg(r.id).arg(competencia);
        if (comConta.contains(r.id)) {
            // Gerada aqui ou em outro computador: se for apagada depois, não volta
            if (!pares.contains(par)) {
                pares.insert(par);
                mudou = true;
            }
            continue;
        }
        if (pares.contains(par))
            continue; // o usuário apagou a conta deste mês
        Conta c;
        c.descricao = r.descricao;
        c.id_pessoa = r.id_pessoa;
        c.categoria = r.categoria;
        c.valor = r.valor;
        c.id_imovel = r.id_imovel;
        c.vencimento = QDate(mes.year(), mes.month(), diaValido(r.dia));
        c.competencia = competencia;
        c.id_recorrente = r.id;
        if (salvar(c) > 0) {
            ++criadas;
            pares.insert(par);
            mudou = true;
        }
    }
    QString motivo;
    if (mudou && !guardarGeradas(pares, existentes, &motivo)) {
        qWarning().noquote() << "[ContasPagar] guardar as recorrentes geradas:" << motivo << "(nada foi criado)";
        return 0;
    }
    if (!t.confirmar()) {
        qWarning().noquote() << "[ContasPagar] gerar as recorrentes do mês:" << t.erro() << "(nada foi criado)";
        return 0;
    }
    return criadas;
}

int ContasPagar::diaDoRepasse()
{
    bool ok = false;
    const int dia = CfgApp::valor(QStringLiteral("repasse_dia"), QStringLiteral("10")).toInt(&ok);
    return diaValido(ok ? dia : 0);
}

bool ContasPagar::salvarDiaDoRepasse(int dia, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return false;
    return CfgApp::salvar(QStringLiteral("repasse_dia"), QString::number(diaValido(dia)), erro);
}

int ContasPagar::gerarDosRepasses(const QString &competencia, QString *erro, int *removidas, QString *erroAoTirar)
{
    if (removidas)
        *removidas = 0;
    if (erroAoTirar)
        erroAoTirar->clear();
    if (!Usuarios::exigirNivel(QStringLiteral("contas_pagar"), 2, erro))
        return -1;
    if (!SyncRede::tarefaDesteComputador()) {
        if (erro)
            *erro = SyncRede::textoSoResponsavel(QStringLiteral("Criar as contas dos repasses"));
        return -1;
    }
    static const QRegularExpression formaDoMes(QStringLiteral("^\\d{4}-\\d{2}\\z"));
    const QDate inicio = QDate::fromString(competencia + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!formaDoMes.match(competencia).hasMatch() || !inicio.isValid()) {
        if (erro)
            *erro = QStringLiteral("Mês inválido.");
        return -1;
    }
    const QDate vencimento = inicio.addMonths(1).addDays(diaDoRepasse() - 1);

    // As contas de repasse que o mês já tem: chave -> (id, paga)
    QHash<QString, QPair<int, bool>> jaTem;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT chave_repasse, id, pago_em FROM contas_pagar WHERE chave_repasse LIKE ?"));
        q.addBindValue(competencia + QStringLiteral("|%"));
        if (!q.exec()) {
            if (erro)
                *erro = QStringLiteral("Não foi possível ler as contas dos repasses.\n") + ErroDoBanco::texto(q.lastError());
            return -1;
        }
        while (q.next())
            jaTem.insert(q.value(0).toString(), {q.value(1).toInt(), !q.value(2).toString().isEmpty()});
    }

    // Sem o mês inteiro lido, nada muda: uma conta em aberto sairia por um repasse que só não foi lido
    QString erroDoMes;
    const QList<Repasses::Linha> linhas = Repasses::doMes(competencia, &erroDoMes);
    if (!erroDoMes.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível calcular os repasses do mês; nenhuma conta foi criada ou mudada.\n") + erroDoMes;
        return -1;
    }

    int criadas = 0;
    QSet<QString> queValem; // as chaves que ainda têm o que pagar, ou cujo repasse já foi feito
    for (const Repasses::Linha &l : linhas) {
        if (l.id_pessoa <= 0)
            continue;
        const QString chave = Repasses::chave(competencia, l.id_contrato, l.id_pessoa);
        if (l.id >= 1 || l.valor <= 0.004) {
            if (l.id >= 1)
                queValem.insert(chave);
            continue;
        }
        queValem.insert(chave);
        const auto existente = jaTem.constFind(chave);
        if (existente != jaTem.constEnd()) {
            // A conta ainda em aberto acompanha o que foi recebido até agora; a paga fica como está
            if (!existente->second) {
                QSqlQuery up;
                up.prepare(QStringLiteral("UPDATE contas_pagar SET valor = ? WHERE id = ? AND pago_em = ''"));
                up.addBindValue(doisDecimais(l.valor));
                up.addBindValue(existente->first);
                if (!up.exec() && erro)
                    *erro = QStringLiteral("Não foi possível atualizar o valor da conta do repasse.\n") + ErroDoBanco::texto(up.lastError());
            }
            continue;
        }
        Conta c;
        c.descricao = QStringLiteral("Repasse %1 - %2").arg(Lancamentos::competenciaBr(competencia), l.imovel).left(120);
        c.id_pessoa = l.id_pessoa;
        c.categoria = QStringLiteral("repasse");
        c.id_contrato = l.id_contrato;
        c.id_imovel = 0;
        c.competencia = competencia;
        c.chave_repasse = chave;
        c.valor = l.valor;
        c.vencimento = vencimento;
        const int id = salvar(c, erro);
        if (id > 0) {
            ++criadas;
            jaTem.insert(chave, {id, false});
        }
    }

    // A conta em aberto cujo repasse ficou sem o que pagar (um desconto, um recebimento desfeito, o dono que
    // saiu do imóvel) não representa mais nada: sai, para nenhuma lista mostrar dinheiro indo a quem não tem a
    // receber. A paga fica como está. Todas numa ordem só; a falha tem a sua razão em *erroAoTirar, à parte das criadas
    QStringList semValor;
    for (auto it = jaTem.cbegin(); it != jaTem.cend(); ++it)
        if (!it->second && !queValem.contains(it.key()))
            semValor << QString::number(it->first);
    if (!semValor.isEmpty()) {
        QSqlQuery del;
        del.prepare(QStringLiteral("DELETE FROM contas_pagar WHERE id IN (SELECT value FROM json_each(?)) AND pago_em = '' "
                                   "AND chave_repasse LIKE ?"));
        del.addBindValue(QLatin1Char('[') + semValor.join(QLatin1Char(',')) + QLatin1Char(']'));
        del.addBindValue(competencia + QStringLiteral("|%"));
        if (!del.exec()) {
            if (erroAoTirar)
                *erroAoTirar = ErroDoBanco::texto(del.lastError());
            else if (erro)
                *erro = QStringLiteral("A conta de um repasse que ficou sem o que pagar não pôde ser tirada.\n") +
                        ErroDoBanco::texto(del.lastError());
        } else if (removidas) {
            *removidas = del.numRowsAffected();
        }
    }
    return criadas;
}
