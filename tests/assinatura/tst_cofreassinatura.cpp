/*
 * Takes the signature key through a real credential store and checks where it ends up. The session
 * is entered when the test object is built, and the setup then proves with a probe entry that the
 * store takes a write. One test follows a key from the settings file into the store; the other
 * does a whole send and check against a fake service, makes a backup and searches the bytes of the
 * files on disk. Both use the same store entry and settings, so they do not start from isolated
 * state.
 */
#include "BancoTeste.h"
#include "CapturaDeLog.h"
#include "FakeAssinatura.h"
#include "FakeWebApi.h"
#include "Interacao.h"
#include "SessaoDoCofre.h"

#include "assinatura/Assinatura.h"
#include "backup/DbBackup.h"
#include "banco/DbLocal.h"
#include "banco/SyncLocal.h"
#include "comum/cofre/Cofre.h"
#include "comum/documentos/ModelosDocumento.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <memory>

// A chave da assinatura no cofre de verdade (gnome-keyring numa sessão D-Bus só deste teste): a
// que estava nas configurações vai para o cofre e sai de lá, e a chave não aparece no banco, no
// WAL, na cópia diária, nas mudanças para a rede nem no registro de mensagens
class TstCofreAssinatura : public QObject
{
    Q_OBJECT
    QString motivo;

public:
    // QTEST_MAIN builds this object before running any slot, so the session is in place before the
    // store is first used. The outcome is kept in motivo for initTestCase to report.
    TstCofreAssinatura() { motivo = SessaoDoCofre::entrar(); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so none of them runs without a working
    // store.
    void initTestCase()
    {
        QVERIFY2(motivo.isEmpty(), qPrintable(motivo));
        bool semCofre = false;
        // The probe has its own service name and leaves the signature entry alone. semCofre
        // separates a store that did not answer from one that refused.
        QVERIFY2(Cofre::gravar(QStringLiteral("tarvelo-sonda"), QStringLiteral("sonda"), QStringLiteral("x"), &semCofre),
                 semCofre ? "o Secret Service da sessão própria não respondeu" : "o cofre recusou a gravação");
        Cofre::apagar(QStringLiteral("tarvelo-sonda"), QStringLiteral("sonda"));
    }

    // Uma chave deixada nas configurações (versão antiga, ou gravada sem cofre) vai para o cofre
    void dasConfiguracoesParaOCofre()
    {
        BancoTeste banco;
        {
            // The inner block matters: QSettings writes its pending changes when destroyed, so the
            // old value is on disk before token() is called.
            QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
            cfg.setValue("autentique/token", QStringLiteral(" chave-antiga-no-arquivo "));
        }
        // token() is more than a getter here: this read does the move, and the checks below look
        // at its effects. It also trims the spaces.
        QCOMPARE(Assinatura::token(), QStringLiteral("chave-antiga-no-arquivo"));
        QSettings cfg(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo"));
        QVERIFY(!cfg.contains("autentique/token"));
        QFile arquivo(cfg.fileName());
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QVERIFY(!arquivo.readAll().contains("chave-antiga-no-arquivo"));
        QString noCofre;
        QCOMPARE(Cofre::ler(Assinatura::servicoNoCofre(), Assinatura::contaNoCofre(), &noCofre), Cofre::Leitura::Encontrado);
        QCOMPARE(noCofre, QStringLiteral("chave-antiga-no-arquivo"));
        // The settings no longer hold the key, so this second read has to get it from the store.
        QCOMPARE(Assinatura::token(), QStringLiteral("chave-antiga-no-arquivo"));

        // Gravar com cofre: só no cofre; vazio apaga do cofre
        Assinatura::salvarToken(QStringLiteral("  nova  "));
        QVERIFY(!QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).contains("autentique/token"));
        QCOMPARE(Assinatura::token(), QStringLiteral("nova"));
        Assinatura::salvarToken(QStringLiteral(" "));
        // A single space trims to empty, and the entry must be gone, not stored as an empty text.
        QCOMPARE(Cofre::ler(Assinatura::servicoNoCofre(), Assinatura::contaNoCofre(), &noCofre), Cofre::Leitura::NaoEncontrado);
        QVERIFY(!Assinatura::configurada());
    }

    // Um envio e uma passada completos: a chave em nenhum arquivo do banco nem no registro
    void aChaveNaoVazaParaLugarNenhum()
    {
        BancoTeste banco;
        QVERIFY(banco.ok());
        SyncLocal::ligarCaptura(true);
        // Capture starts before the key is handed over, so messages logged while saving it are
        // searched too.
        CapturaDeLog::ligar();
        FakeWebApi api;
        api.apontar("TARVELO_ASSINATURA");
        FakeAssinatura servico(api);
        servico.chave = QStringLiteral("segredo-da-autentique-9f8e7d");
        servico.pdfAssinado = ModelosDocumento::gerarPdf(QStringLiteral("<p>assinado</p>"));
        Assinatura::salvarToken(servico.chave);
        QVERIFY(FakeAssinatura::guardarDocumento(DbLocal::novoId("documentos_emitidos"), QStringLiteral("contrato"), 1,
                                                 QStringLiteral("Contrato.pdf"), ModelosDocumento::gerarPdf("<p>c</p>")));
        const qint64 idDoc = BancoTeste::valor("SELECT MAX(id) FROM documentos_emitidos").toLongLong();
        Assinatura::Signatario s;
        s.nome = QStringLiteral("Ana");
        s.email = QStringLiteral("ana@x.com");
        bool enviado = false;
        Assinatura::Cliente cliente;
        cliente.enviar(idDoc, {s}, QString(), [&](bool ok, const QString &t) {
            QVERIFY2(ok, qPrintable(t));
            enviado = true;
        });
        QVERIFY(Interacao::esperar([&] { return enviado; }, 20000));
        const QString idServico = BancoTeste::valor("SELECT autentique_id FROM assinaturas").toString();
        servico.documentos[idServico] = {1, 1, 0, servico.enderecoDoArquivo(idServico), {}};
        // -1 means no answer yet. Zero would be a real answer, so the wait ends on it and the
        // comparison then fails.
        int contagem = -1;
        cliente.conferirPendentes([&](int n, const QString &) { contagem = n; });
        QVERIFY(Interacao::esperar([&] { return contagem >= 0; }, 20000));
        QCOMPARE(contagem, 1);
        // Shows that the change table really has rows for the signature; otherwise finding no key
        // there would prove nothing.
        QVERIFY(BancoTeste::contar("SELECT COUNT(*) FROM sync_mudancas WHERE tabela = 'assinaturas'") > 0);
        QVERIFY(DbBackup::executar());

        const QByteArray chave = servico.chave.toUtf8();
        QStringList achados;
        QDirIterator it(DbLocal::pastaDeDados(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int arquivos = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            // Only files that open are counted, so the minimum below stops a search that read
            // nothing from passing.
            if (f.open(QIODevice::ReadOnly)) {
                ++arquivos;
                if (f.readAll().contains(chave))
                    achados << f.fileName();
            }
        }
        QVERIFY(arquivos >= 3); // o banco, o WAL e a cópia do dia
        QCOMPARE(achados, QStringList());
        for (const QString &linha : CapturaDeLog::mensagens())
            QVERIFY2(!linha.contains(servico.chave), qPrintable(linha));
        QFile cfg(QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).fileName());
        if (cfg.open(QIODevice::ReadOnly))
            QVERIFY(!cfg.readAll().contains(chave));
        CapturaDeLog::desligar();
        SyncLocal::ligarCaptura(false);
    }
};

QTEST_MAIN(TstCofreAssinatura)
#include "tst_cofreassinatura.moc"
