// O fechamento da janela principal: a cópia do dia do banco, feita fora da linha da janela, com o cursor
// de espera e o aviso do que está acontecendo (num banco grande ela leva segundos).
#include "janela/MainWindow.h"

#include "backup/DbBackup.h"
#include "banco/DbLocal.h"
#include "comuns/TrabalhoDeFundo.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

bool MainWindow::copiaDoDiaAoFechar(QString *erro)
{
    // Sem banco aberto (não deveria acontecer aqui) a resposta é a de sempre, sem trabalho nenhum
    if (!DbLocal::aberto()) {
        if (erro)
            *erro = QStringLiteral("Banco de dados não está aberto.");
        return false;
    }

    auto aviso = std::make_unique<QDialog>(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    aviso->setObjectName(QStringLiteral("avisoFechando"));
    aviso->setWindowTitle(QStringLiteral("Fechando o tarvelo"));
    // Enquanto a cópia anda, a janela que está fechando não recebe cliques
    aviso->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(aviso.get());
    auto *texto = new QLabel(QStringLiteral("Guardando a cópia de segurança do banco de dados (pasta db-backup)...\n"
                                            "O tarvelo fecha assim que ela terminar."),
                             aviso.get());
    layout->addWidget(texto);

    struct Resultado
    {
        bool ok = false;
        bool terminou = false;
        QString erro;
    };
    auto resultado = std::make_shared<Resultado>();
    const QString banco = DbLocal::arquivoAberto();
    const QString pasta = DbLocal::pastaDeDados() + QStringLiteral("/db-backup");
    const QDateTime agora = QDateTime::currentDateTime();
    QEventLoop laco;
    QPointer<QEventLoop> guardaDoLaco(&laco);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Uma cópia rápida nem mostra o aviso
    QTimer mostrar;
    mostrar.setSingleShot(true);
    QObject::connect(&mostrar, &QTimer::timeout, aviso.get(), [&aviso, resultado]() {
        if (!resultado->terminou)
            aviso->show();
    });
    mostrar.start(300);
    TrabalhoDeFundo::rodar(
        nullptr,
        [resultado, banco, pasta, agora](TrabalhoDeFundo::Andamento &andamento) {
            andamento.informar(QStringLiteral("cópia do dia"));
            resultado->ok = DbBackup::copiar(banco, pasta, agora, &resultado->erro);
        },
        [resultado, guardaDoLaco](bool) {
            resultado->terminou = true;
            if (guardaDoLaco)
                guardaDoLaco->quit();
        });
    if (!resultado->terminou)
        laco.exec();
    mostrar.stop();
    QApplication::restoreOverrideCursor();
    aviso->hide();
    if (!resultado->ok && erro)
        *erro = resultado->erro;
    return resultado->ok;
}
