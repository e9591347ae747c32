#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// O HTTP/1.1 mínimo dos servidores falsos dos testes (FakeWebApi, FakeSefin): a frase do status, o padrão de
// caminho das rotas e o pedido separado do buffer da conexão.
namespace HttpDeTeste {

QByteArray textoDoStatus(int status);

// "{nome}" vira um grupo sem "/", "*" no fim casa o resto; o resto do padrão vale literalmente.
QRegularExpression compilar(const QString &padrao, QStringList *nomes);

// Um pedido completo no começo do buffer: devolve quantos bytes usou (0 = falta chegar, -1 = inválido).
// `P` tem metodo, caminho, consulta, cabecalhos (nomes em minúsculas), corpo e cabecalho(nome).
template <class P>
qsizetype separarPedido(const QByteArray &buf, P *p)
{
    const qsizetype fimCab = buf.indexOf("\r\n\r\n");
    if (fimCab < 0)
        return 0;
    const QList<QByteArray> linhas = buf.left(fimCab).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    p->metodo = primeira.value(0);
    const QByteArray alvo = primeira.value(1);
    const qsizetype q = alvo.indexOf('?');
    p->caminho = QString::fromUtf8(q < 0 ? alvo : alvo.left(q));
    p->consulta = q < 0 ? QString() : QString::fromUtf8(alvo.mid(q + 1));
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const QByteArray &l = linhas.at(i);
        const qsizetype dp = l.indexOf(':');
        if (dp > 0)
            p->cabecalhos.insert(l.left(dp).trimmed().toLower(), l.mid(dp + 1).trimmed());
    }
    qsizetype pos = fimCab + 4;
    if (p->cabecalho("transfer-encoding").toLower().contains("chunked")) {
        QByteArray corpo;
        for (;;) {
            const qsizetype fimLinha = buf.indexOf("\r\n", pos);
            if (fimLinha < 0)
                return 0;
            bool ok = false;
            const qsizetype tam = buf.mid(pos, fimLinha - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || tam < 0)
                return -1;
            pos = fimLinha + 2;
            if (buf.size() < pos + tam + 2)
                return 0;
            if (tam == 0) {
                // pula os trailers até a linha vazia
                const qsizetype fimTrailer = buf.indexOf("\r\n", pos);
                if (fimTrailer < 0)
                    return 0;
                pos = fimTrailer + 2;
                break;
            }
            corpo += buf.mid(pos, tam);
            pos += tam + 2;
        }
        p->corpo = corpo;
        return pos;
    }
    bool ok = true;
    const QByteArray tamanho = p->cabecalho("content-length");
    const qsizetype tam = tamanho.isEmpty() ? 0 : tamanho.toLongLong(&ok);
    if (!ok || tam < 0)
        return -1;
    if (buf.size() < pos + tam)
        return 0;
    p->corpo = buf.mid(pos, tam);
    return pos + tam;
}

} // namespace HttpDeTeste
