#include "financeiro/Repasses.h"

QList<Repasses::Linha> Repasses::doMes(const QString &) { return {}; }
bool Repasses::partesSomam100(const Linha &linha) { return qAbs(linha.somaDosPercentuais - 100.0) <= 0.004; }
QString Repasses::chave(const QString &competencia, int idContrato, int idPessoa)
{
    return QStringLiteral("%1|%2|%3").arg(competencia).arg(idContrato).arg(idPessoa);
}
bool Repasses::marcarRepassado(const QString &, const Linha &, const QDate &, const QString &, const QString &, QString *) { return false; }
bool Repasses::desfazer(int, QString *) { return false; }
QList<Repasses::Desconto> Repasses::descontos(const QString &, int) { return {}; }
bool Repasses::adicionarDesconto(const QString &, int, const QString &, const QString &, double, QString *) { return false; }
bool Repasses::excluirDesconto(int, QString *) { return false; }
QList<QPair<QString, QString>> Repasses::tiposDeDesconto() { return {}; }
QString Repasses::nomeDoTipoDeDesconto(const QString &) { return {}; }
bool Repasses::tipoDeDescontoDedutivel(const QString &tipo) { return tipo == QLatin1String("iptu") || tipo == QLatin1String("condominio"); }
QList<QPair<QString, QString>> Repasses::formas() { return {}; }
QString Repasses::nomeDaForma(const QString &forma) { return forma; }
QString Repasses::extratoHtml(int, const QString &) { return {}; }
QByteArray Repasses::emitirExtrato(QWidget *, int, const QString &, bool) { return {}; }
void Repasses::enviarExtratoPorEmail(QWidget *, int, const QString &, std::function<void(bool, const QString &)> fim)
{
    if (fim)
        fim(false, QString());
}
void Repasses::avisarPorWhatsApp(int, const QString &, std::function<void(bool, bool, const QString &)> fim)
{
    if (fim)
        fim(false, true, QString());
}
QList<Repasses::Comissao> Repasses::comissoesDoMes(const QString &) { return {}; }
