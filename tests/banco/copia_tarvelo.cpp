// Uma cópia do programa num processo próprio, para os testes de duas cópias na mesma pasta de dados: parte
// como a partida (a pasta só desta cópia, a restauração deixada, a abertura do banco) e grava pessoas com
// ids do DbLocal::novoId, como o programa grava qualquer inclusão. Responde uma linha por passo:
//
//     recusado <texto>    outra cópia já está na pasta (sai com 3)
//     erro <texto>        o banco não abriu (sai com 2)
//     aberto              pronto para gravar
//     salvo <id>          uma gravação que deu certo (o que o programa diria "salvo" ao usuário)
//     falha <texto>       uma gravação que não deu certo
//
//     copia_tarvelo <pasta> <gravações> [--reiniciando] [--sem-trava] [--segurar] [--transacao] [--sem-privilegio]
//
// Com --segurar, depois de aberto espera comandos na entrada: "gravar <n>", "sair" ou "reiniciar <arquivo>"
// (como a restauração: começa outra cópia com --reiniciando, que grava 5 e responde no arquivo, e sai).
// --sem-trava abre o banco sem a trava da pasta (dois processos que gravam no mesmo banco); --transacao grava
// cada linha numa transação (a guarda Transacao) com o id reservado dentro dela; --sem-privilegio roda como
// um usuário comum roda (sem passar por cima das permissões dos arquivos, também quando o teste é do root).
#include "SemPrivilegio.h"

#include "banco/DbLocal.h"
#include "banco/Transacao.h"
#include "janela/Partida.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

void responder(const QString &linha)
{
    QString uma = linha;
    uma.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray saida = uma.toUtf8() + '\n';
    fwrite(saida.constData(), 1, size_t(saida.size()), stdout);
    fflush(stdout);
}

bool g_emTransacao = false;

void gravar(int quantas)
{
    for (int i = 0; i < quantas; ++i) {
        // Como as gravações de várias tabelas: o id reservado dentro da transação que grava a linha
        std::optional<Transacao> t;
        if (g_emTransacao) {
            t.emplace();
            if (!t->ok()) {
                responder(QStringLiteral("falha ") + t->erro());
                continue;
            }
        }
        QString erro;
        const qint64 id = DbLocal::novoId(QStringLiteral("pessoas"), &erro);
        if (id <= 0) {
            responder(QStringLiteral("falha ") + erro);
            continue;
        }
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("cópia %1, %2").arg(::getpid()).arg(i));
        if (!q.exec())
            responder(QStringLiteral("falha ") + q.lastError().text());
        else if (t && !t->confirmar())
            responder(QStringLiteral("falha ") + t->erro());
        else
            responder(QStringLiteral("salvo %1").arg(id));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelo"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        fprintf(stderr, "uso: copia_tarvelo <pasta> <gravações> [--reiniciando] [--sem-trava] [--segurar]\n");
        return 64;
    }
    std::optional<SemPrivilegio> semPrivilegio;
    if (args.contains(QStringLiteral("--sem-privilegio")) && !semPrivilegio.emplace().ok()) {
        responder(QStringLiteral("erro sem tirar os privilégios"));
        return 2;
    }
    DbLocal::usarPastaDeDados(args.at(1));
    QString erro;
    if (!args.contains(QStringLiteral("--sem-trava")) && !Partida::reservarPasta(args, &erro)) {
        responder(QStringLiteral("recusado ") + erro);
        return 3;
    }
    QString mensagem;
    DbLocal::aplicarRestauracaoPendente(&mensagem);
    if (!Partida::abrirBanco(&erro)) {
        responder(QStringLiteral("erro ") + erro);
        return 2;
    }
    responder(QStringLiteral("aberto"));
    g_emTransacao = args.contains(QStringLiteral("--transacao"));
    gravar(args.at(2).toInt());
    if (args.contains(QStringLiteral("--segurar"))) {
        char linha[256];
        while (fgets(linha, sizeof linha, stdin)) {
            const QString comando = QString::fromUtf8(linha).trimmed();
            if (comando.startsWith(QLatin1String("gravar ")))
                gravar(comando.mid(7).toInt());
            else if (comando == QLatin1String("sair"))
                break;
            else if (comando.startsWith(QLatin1String("reiniciar "))) {
                QProcess nova;
                nova.setProgram(QCoreApplication::applicationFilePath());
                nova.setArguments({args.at(1), QStringLiteral("5"), QStringLiteral("--reiniciando")});
                nova.setStandardOutputFile(comando.mid(10));
                responder(nova.startDetached() ? QStringLiteral("reiniciou") : QStringLiteral("falha ao reiniciar"));
                break;
            }
            responder(QStringLiteral("pronto"));
        }
    }
    DbLocal::fechar();
    return 0;
}
