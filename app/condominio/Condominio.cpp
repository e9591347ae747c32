#include "condominio/Condominio.h"

#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {
double percentual(double v) { return std::clamp(v, 0.0, 100.0); }
} // namespace

Condominio::Config Condominio::config(int idGrupo)
{
    Config c;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT modo, divisao, fundo_reserva_pct, multa_pct, juros_mes_pct, cota_padrao "
                             "FROM condominio_config WHERE id_grupo = ?"));
    q.addBindValue(idGrupo);
    if (!q.exec() || !q.next())
        return c;
    c.modo = q.value(0).toString() == QLatin1String("rateio") ? QStringLiteral("rateio") : QStringLiteral("fixa");
    c.divisao = q.value(1).toString() == QLatin1String("igual") ? QStringLiteral("igual") : QStringLiteral("fracao");
    c.fundo_reserva_pct = percentual(q.value(2).toDouble());
    c.multa_pct = percentual(q.value(3).toDouble());
    c.juros_mes_pct = percentual(q.value(4).toDouble());
    c.cota_padrao = std::max(0.0, q.value(5).toDouble());
    return c;
}

bool Condominio::salvarConfig(int idGrupo, const Config &config, QString *erro)
{
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, erro))
        return false;
    auto texto = [](double v) { return QString::number(v, 'f', 2); };
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO condominio_config (id_grupo, modo, divisao, fundo_reserva_pct, multa_pct, "
                             "juros_mes_pct, cota_padrao) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(idGrupo);
    q.addBindValue(config.modo == QLatin1String("rateio") ? QStringLiteral("rateio") : QStringLiteral("fixa"));
    q.addBindValue(config.divisao == QLatin1String("igual") ? QStringLiteral("igual") : QStringLiteral("fracao"));
    q.addBindValue(texto(percentual(config.fundo_reserva_pct)));
    q.addBindValue(texto(percentual(config.multa_pct)));
    q.addBindValue(texto(percentual(config.juros_mes_pct)));
    q.addBindValue(texto(std::max(0.0, config.cota_padrao)));
    if (!q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    return true;
}

bool Condominio::haCondominioAtivo()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT 1 FROM grupos WHERE tipo = 'condominio' AND ativo = 1 LIMIT 1")) && q.next();
}
