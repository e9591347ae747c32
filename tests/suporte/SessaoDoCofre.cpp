/*
 * Restarts the test process inside a private D-Bus session with its own unlocked keyring. entrar()
 * prepares a temporary directory and the environment, then replaces the process with
 * dbus-run-session running a shell script, which starts the keyring, waits for it, runs the same
 * test program again and removes the directory. The second run finds the marker variable and goes
 * on with the tests.
 */
#include "SessaoDoCofre.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {
const char *const kDentro = "TARVELO_COFRE_PRIVADO";
const char *const kSenhaDoChaveiro = "tarvelo-teste";
} // namespace

QString SessaoDoCofre::entrar()
{
    // The script sets this marker just for the program it starts; without it each run would start
    // another session.
    if (qgetenv(kDentro) == "1")
        return QString();
    const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString chaveiro = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (dbus.isEmpty() || chaveiro.isEmpty())
        return QStringLiteral("dbus-run-session ou gnome-keyring-daemon não estão instalados "
                              "(pacotes dbus e gnome-keyring; ferramentas/testar.sh instala)");
    QTemporaryDir casa(QDir::tempPath() + QStringLiteral("/tarvelo-cofre-XXXXXX"));
    casa.setAutoRemove(false); // quem apaga é o sh, quando o teste termina
    qputenv("TARVELO_COFRE_CASA", casa.path().toUtf8());
    qputenv("TARVELO_COFRE_SENHA", kSenhaDoChaveiro);
    const QByteArray roteiro =
        "c=\"$TARVELO_COFRE_CASA\"; "
        "export HOME=\"$c/casa\" XDG_DATA_HOME=\"$c/dados\" XDG_CONFIG_HOME=\"$c/config\" "
        "XDG_CACHE_HOME=\"$c/cache\" XDG_RUNTIME_DIR=\"$c/run\"; "
        "mkdir -p \"$HOME\" \"$XDG_DATA_HOME\" \"$XDG_CONFIG_HOME\" \"$XDG_CACHE_HOME\" \"$XDG_RUNTIME_DIR\"; "
        "chmod 700 \"$XDG_RUNTIME_DIR\"; "
        "printf '%s' \"$TARVELO_COFRE_SENHA\" | \"" + chaveiro.toUtf8() + "\" --unlock --components=secrets >/dev/null; "
        // O QtKeychain decide uma vez só se há cofre: o teste só começa com o Secret Service no barramento
        "i=0; while [ $i -lt 100 ] && ! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; "
        "do sleep 0.1; i=$((i+1)); done; "
        "TARVELO_COFRE_PRIVADO=1 \"$0\" \"$@\"; r=$?; rm -rf \"$c\"; exit $r";
    // After sh -c and the script, the next word becomes $0, here the test program, and the
    // remaining ones become "$@", so the test's own options reach the second run.
    QList<QByteArray> args = {dbus.toUtf8(), "--", "sh", "-c", roteiro, QCoreApplication::applicationFilePath().toUtf8()};
    const QStringList meus = QCoreApplication::arguments();
    for (qsizetype i = 1; i < meus.size(); ++i)
        args.append(meus.at(i).toUtf8());
    // These pointers go into the buffers of args, which must not change from here on.
    QList<char *> argv;
    for (QByteArray &a : args)
        argv.append(a.data());
    argv.append(nullptr);
    // exec throws away what is still in the stdio buffer.
    fflush(stdout);
    execv(args.first().constData(), argv.data());
    // Reached only when execv fails, since on success it does not return.
    return QStringLiteral("não consegui entrar na sessão D-Bus própria do teste");
}
