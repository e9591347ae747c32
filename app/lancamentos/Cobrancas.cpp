#include "lancamentos/Cobrancas.h"

#include "comum/documentos/ModelosDocumento.h"

#include "banco/CfgApp.h"
#include "comuns/Dinheiro.h"
#include "condominio/Condominio.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

const QString kValidadePix = QStringLiteral("pix_validade_dias");

// A referência do grupo do mês: a letra ('C' ou 'U') e o id (>= 1, cabe num int); falso quando não é uma
bool lerReferencia(const QString &referencia, QChar *letra, int *id)
{
    if (!referencia.startsWith(QLatin1String("C-")) && !referencia.startsWith(QLatin1String("U-")))
        return false;
    bool ok = false;
    const qlonglong n = referencia.mid(2).toLongLong(&ok, 10);
    if (!ok || n < 1 || n > std::numeric_limits<int>::max())
        return false;
    *letra = referencia.at(0);
    *id = int(n);
    return true;
}

} // namespace

Cobrancas::Calculo Cobrancas::calcularCom(double valor, const QDate &vencimento, double multaPct, double jurosMesPct,
                                          const QDate &data, bool multaCobrada)
{
    Calculo c;
    c.total = valor;
    if (!vencimento.isValid() || !data.isValid() || data <= vencimento)
        return c;
    c.dias = int(vencimento.daysTo(data));
    // Cada passo arredondado ao centavo, na ordem da conta: multa uma vez (nenhuma quando já foi cobrada), juros de
    // 30 em 30 dias pro rata
    c.multa = multaCobrada ? 0.0 : Dinheiro::arredondar(multaPct * valor / 100);
    c.juros = Dinheiro::arredondar(c.dias * (jurosMesPct * valor / 100 / 30));
    c.total = Dinheiro::arredondar(valor + c.multa + c.juros);
    return c;
}

Cobrancas::Calculo Cobrancas::calcularCom(double valor, const QString &vencimento, double multaPct, double jurosMesPct,
                                          const QDate &data, bool multaCobrada)
{
    return calcularCom(valor, QDate::fromString(vencimento, QStringLiteral("yyyy-MM-dd")), multaPct, jurosMesPct, data,
                       multaCobrada);
}

void Cobrancas::taxasDoAtraso(int idContrato, int idCota, double *multaPct, double *jurosMesPct)
{
    double multa = 0;
    double juros = 0;
    if (idContrato > 0) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT multa_atraso_pct, juros_mes_pct FROM contratos WHERE id = ?"));
        q.addBindValue(idContrato);
        if (q.exec() && q.next()) {
            multa = q.value(0).toDouble();
            juros = q.value(1).toDouble();
        }
    } else if (idCota > 0) {
        // O condomínio da cota é o grupo da sua unidade; sem cota ou sem unidade, a regra padrão do grupo 0
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT i.id_grupo FROM cotas c JOIN imoveis i ON i.id = c.id_imovel WHERE c.id = ?"));
        q.addBindValue(idCota);
        const int grupo = q.exec() && q.next() ? q.value(0).toInt() : 0;
        const Condominio::Config regra = Condominio::config(grupo);
        multa = regra.multa_pct;
        juros = regra.juros_mes_pct;
    }
    if (multaPct)
        *multaPct = multa;
    if (jurosMesPct)
        *jurosMesPct = juros;
}

Cobrancas::Calculo Cobrancas::calcular(int idLancamento, const QDate &data)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT valor, vencimento, id_contrato, id_cota, multa_cobrada FROM lancamentos WHERE id = ?"));
    q.addBindValue(idLancamento);
    if (!q.exec() || !q.next())
        return Calculo();
    const double valor = q.value(0).toDouble();
    const QDate vencimento = QDate::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd"));
    if (!vencimento.isValid() || !data.isValid() || data <= vencimento) {
        Calculo c;
        c.total = valor;
        return c;
    }
    double multa = 0;
    double juros = 0;
    taxasDoAtraso(q.value(2).toInt(), q.value(3).toInt(), &multa, &juros);
    return calcularCom(valor, vencimento, multa, juros, data, q.value(4).toInt() != 0);
}

QJsonObject Cobrancas::regraDoAtrasoParaPix(const QString &referencia, const QString &competencia)
{
    QChar letra;
    int id = 0;
    if (!lerReferencia(referencia, &letra, &id))
        return QJsonObject();
    const bool cota = letra == QLatin1Char('U');
    // O primeiro vencimento do que está em aberto, e quanto do aberto ainda não foi multado
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT MIN(CASE WHEN vencimento <> '' THEN vencimento END), COALESCE(SUM(valor), 0), "
                             "COALESCE(SUM(CASE WHEN COALESCE(multa_cobrada, 0) = 0 THEN valor ELSE 0 END), 0), "
                             "COUNT(CASE WHEN COALESCE(multa_cobrada, 0) = 0 THEN 1 END) FROM lancamentos "
                             "WHERE %1 = ? AND competencia = ? AND situacao = 'aberto'")
                  .arg(cota ? QStringLiteral("id_cota") : QStringLiteral("id_contrato")));
    q.addBindValue(id);
    q.addBindValue(competencia);
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return QJsonObject();
    const QString menor = q.value(0).toString();
    const QDate vencimento = QDate::fromString(menor, QStringLiteral("yyyy-MM-dd"));
    if (!vencimento.isValid())
        return QJsonObject();
    double multa = 0;
    double juros = 0;
    taxasDoAtraso(cota ? 0 : id, cota ? id : 0, &multa, &juros);
    multa = std::clamp(multa, 0.0, 20.0);
    // A multa de uma dívida é cobrada uma vez: o restante de um parcial atrasado já a pagou. A percentagem vale para
    // a cobrança inteira, então fica na proporção do que ainda não foi multado (nenhuma quando tudo já foi)
    const double aberto = q.value(1).toDouble();
    const double semMulta = q.value(2).toDouble();
    if (q.value(3).toInt() == 0)
        multa = 0;
    else if (aberto > 0.004 && semMulta < aberto - 0.004)
        multa = Dinheiro::arredondar(multa * std::clamp(semMulta / aberto, 0.0, 1.0));
    QJsonObject regra;
    regra.insert(QStringLiteral("vencimento_iso"), vencimento.toString(QStringLiteral("yyyy-MM-dd")));
    regra.insert(QStringLiteral("multa_percentual"), multa);
    regra.insert(QStringLiteral("juros_mes_percentual"), std::clamp(juros, 0.0, 10.0));
    regra.insert(QStringLiteral("carencia_dias"), 0);
    regra.insert(QStringLiteral("validade_apos_vencimento_dias"), validadePixDias());
    return regra;
}

int Cobrancas::validadePixDias()
{
    bool ok = false;
    const int dias = CfgApp::valor(kValidadePix, QStringLiteral("365")).toInt(&ok, 10);
    if (!ok)
        return 365;
    return std::clamp(dias, 0, 365);
}

bool Cobrancas::salvarValidadePixDias(int dias, QString *erro)
{
    // Fica com os avisos, em Configurações
    if (!Usuarios::exigirNivel(QStringLiteral("configuracoes"), 2, erro))
        return false;
    return CfgApp::salvar(kValidadePix, QString::number(std::clamp(dias, 0, 365)), erro);
}

QList<QPair<QString, QString>> Cobrancas::formas()
{
    static const QList<QPair<QString, QString>> lista = {
        {QStringLiteral("pix"), QStringLiteral("PIX")},
        {QStringLiteral("dinheiro"), QStringLiteral("Dinheiro")},
        {QStringLiteral("transferencia"), QStringLiteral("Transferência / depósito")},
        {QStringLiteral("boleto"), QStringLiteral("Boleto")},
        {QStringLiteral("cheque"), QStringLiteral("Cheque")},
        {QStringLiteral("cartao"), QStringLiteral("Cartão")},
    };
    return lista;
}

QString Cobrancas::nomeDaForma(const QString &forma)
{
    static const QList<QPair<QString, QString>> lista = formas();
    for (const auto &f : lista)
        if (f.first == forma)
            return f.second;
    // Só a baixa automática do PIX grava estas duas, e só o acerto da rescisão a dele; não são oferecidas
    if (forma == QLatin1String("pix_auto"))
        return QStringLiteral("PIX (baixa automática)");
    if (forma == QLatin1String("pix_teste"))
        return QStringLiteral("PIX de TESTE");
    if (forma == Lancamentos::kFormaDaRescisao)
        return QStringLiteral("Acerto da rescisão");
    return forma;
}

// As palavras são as dos documentos: um extenso só no programa inteiro (o recibo, a fatura e os modelos
// escrevem o mesmo número do mesmo jeito)
QString Cobrancas::centenaPorExtenso(int numero) { return ModelosDocumento::centenaPorExtenso(numero); }

QString Cobrancas::valorPorExtenso(double valor)
{
    // Ao centavo, como todo valor; o que não passa de zero (negativo ou sem centavo) é "zero real"
    const qint64 centavos = Dinheiro::centavos(valor);
    return centavos > 0 ? ModelosDocumento::valorPorExtenso(centavos) : QStringLiteral("zero real");
}
