#pragma once
// Medições lado a lado: o programa e o seu piso (as mesmas linhas lidas pelo sqlite3 puro, sem Qt),
// impressos na mesma linha com a razão entre eles, que é o número a ler.
#include <QElapsedTimer>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace Medida {

inline QTextStream &saida()
{
    static QTextStream s(stdout);
    return s;
}

// Melhor de `vezes` execuções, em microssegundos (a primeira aquece caches do SQLite e do Qt)
inline qint64 melhorUs(const std::function<void()> &f, int vezes = 5)
{
    qint64 melhor = -1;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        const qint64 us = t.nsecsElapsed() / 1000;
        melhor = melhor < 0 ? us : std::min(melhor, us);
    }
    return melhor;
}

inline QString ms(qint64 us) { return QString::number(us / 1000.0, 'f', 1); }

// Uma linha: nome, o programa, o piso, a razão e o alvo (0 = sem alvo)
inline void comparar(const QString &nome, qint64 programaUs, qint64 pisoUs, double alvo = 0)
{
    const double razao = pisoUs > 0 ? double(programaUs) / double(pisoUs) : 0;
    QString linha = nome.leftJustified(52, QLatin1Char('.'))
                    + QStringLiteral(" %1 ms   piso %2 ms   razão %3×")
                          .arg(ms(programaUs).rightJustified(8), ms(pisoUs).rightJustified(8),
                               QString::number(razao, 'f', 2).rightJustified(5));
    if (alvo > 0)
        linha += QStringLiteral("   (alvo ≤ %1×: %2)").arg(QString::number(alvo, 'f', 1),
                                                           razao <= alvo ? QStringLiteral("ok") : QStringLiteral("ACIMA"));
    saida() << linha << Qt::endl;
}

// Uma figura sem piso (tempo só do programa)
inline void figura(const QString &nome, qint64 us, const QString &extra = QString())
{
    saida() << nome.leftJustified(52, QLatin1Char('.')) << ' ' << ms(us).rightJustified(8) << " ms"
            << (extra.isEmpty() ? QString() : QStringLiteral("   ") + extra) << Qt::endl;
}

// O piso: o arquivo aberto pelo sqlite3 puro, cada consulta lida até o fim com cada coluna como texto
class Sqlite
{
public:
    explicit Sqlite(const QString &caminho, bool soLeitura = true)
    {
        sqlite3_open_v2(caminho.toUtf8().constData(), &m_db, soLeitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE,
                        nullptr);
    }
    ~Sqlite() { sqlite3_close(m_db); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    sqlite3 *db() const { return m_db; }

    // Executa a consulta e lê todas as linhas; devolve quantas
    qint64 ler(const QString &sql) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return -1;
        qint64 n = 0;
        const int colunas = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < colunas; ++c)
                sqlite3_column_text(st, c);
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }

    bool exec(const QString &sql) const { return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3 *m_db = nullptr;
};

// O Qt offscreen avisa a cada janela que não ajusta o tamanho: não é da medição, e some da saída (os
// outros avisos seguem para o tratador de antes)
inline QtMessageHandler &avisoAnterior()
{
    static QtMessageHandler anterior = nullptr;
    return anterior;
}

inline void calarAvisoDoOffscreen()
{
    avisoAnterior() = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto) {
        if (texto.contains(QLatin1String("propagateSizeHints")))
            return;
        if (avisoAnterior())
            avisoAnterior()(tipo, contexto, texto);
    });
}

} // namespace Medida
