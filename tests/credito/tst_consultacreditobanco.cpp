#include "BancoTeste.h"
#include "AcessoTeste.h"

#include "credito/ConsultaCreditoBanco.h"
#include "usuarios/Usuarios.h"

#include <QProcess>
#include <QtTest>

// O histórico das consultas de crédito e a linha das configurações: o que se grava, a ordem, a resposta
// comprimida (lida de volta também por fora, com o sqlite3 e o Python) e as linhas estragadas que chegam
// pela rede.
class TstConsultaCreditoBanco : public QObject
{
    Q_OBJECT

    static ConsultaCredito::Consulta consulta(int idPessoa, const QString &quando)
    {
        ConsultaCredito::Consulta c;
        c.idPessoa = idPessoa;
        c.documento = QStringLiteral("52998224725");
        c.tipo = QStringLiteral("F");
        c.produto = QStringLiteral("325");
        c.ambiente = QStringLiteral("treinamento");
        c.protocolo = QStringLiteral("123-4");
        c.restricao = true;
        c.autorizacaoData = QStringLiteral("2026-12-01");
        c.autorizacaoForma = QStringLiteral("ficha");
        c.usuario = QStringLiteral("Maria");
        c.consultadoEm = quando;
        return c;
    }

    // A coluna resposta_gz_b64 lida pelo sqlite3 e decodificada pelo Python (base64, o tamanho de 4 bytes
    // big-endian e o zlib), sem nada do Qt
    static QByteArray lerPorFora(const QString &banco, qint64 id, QString *erro)
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("/usr/bin/sqlite3"),
                     {QStringLiteral("-readonly"), banco, QStringLiteral("SELECT resposta_gz_b64 FROM credito_consultas WHERE id = %1").arg(id)});
        if (!sqlite.waitForFinished(20000) || sqlite.exitCode() != 0) {
            *erro = QString::fromUtf8(sqlite.readAllStandardError());
            return {};
        }
        const QByteArray b64 = sqlite.readAllStandardOutput();
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys,base64,zlib\n"
                                                       "d=base64.b64decode(sys.stdin.buffer.read().strip(), validate=True)\n"
                                                       "n=int.from_bytes(d[:4],'big')\n"
                                                       "b=zlib.decompress(d[4:])\n"
                                                       "assert len(b)==n, (len(b), n)\n"
                                                       "sys.stdout.buffer.write(b)\n")});
        py.waitForStarted();
        py.write(b64);
        py.closeWriteChannel();
        if (!py.waitForFinished(20000) || py.exitCode() != 0) {
            *erro = QString::fromUtf8(py.readAllStandardError());
            return {};
        }
        return py.readAllStandardOutput();
    }

private slots:
    void init()
    {
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup()
    {
        Usuarios::sair();
        m_banco.reset();
    }

    // Sem linha, os padrões; o ambiente só é treinamento escrito exatamente assim
    void ambienteGuardado_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<QString>("lido");
        QTest::newRow("sem linha") << QVariant() << "producao";
        QTest::newRow("treinamento") << QVariant(QStringLiteral("treinamento")) << "treinamento";
        QTest::newRow("outra caixa") << QVariant(QStringLiteral("Treinamento")) << "producao";
        QTest::newRow("vazio") << QVariant(QString()) << "producao";
        QTest::newRow("outra palavra") << QVariant(QStringLiteral("teste")) << "producao";
    }
    void ambienteGuardado()
    {
        QFETCH(QVariant, guardado);
        QFETCH(QString, lido);
        if (guardado.isValid())
            QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO credito_config (id, operador, produto_pf, produto_pj, ambiente) "
                                                    "VALUES (1, 'op', '1', '2', ?)"),
                                     {guardado}));
        const ConsultaCredito::Config c = ConsultaCredito::config();
        QCOMPARE(c.ambiente, lido);
        QCOMPARE(c.operador, guardado.isValid() ? QStringLiteral("op") : QString());
    }

    // Grava a linha 1 sem os espaços das pontas dos códigos; a segunda gravação troca os valores e a hora
    void salvarConfigUmaLinha()
    {
        ConsultaCredito::Config c;
        c.operador = QStringLiteral("  12345 ");
        c.produtoPf = QStringLiteral(" 325");
        c.produtoPj = QStringLiteral("326 ");
        c.ambiente = QStringLiteral(" treinamento ");
        QString erro;
        QVERIFY2(ConsultaCredito::salvarConfig(c, &erro), qPrintable(erro));
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT operador || '|' || produto_pf || '|' || produto_pj || '|' || ambiente "
                                                  "FROM credito_config WHERE id = 1"))
                     .toString(),
                 QStringLiteral("12345|325|326| treinamento "));
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE credito_config SET alterado_em = '2000-01-01 00:00:00'")));
        c.operador = QStringLiteral("999");
        c.ambiente = QStringLiteral("treinamento");
        QVERIFY(ConsultaCredito::salvarConfig(c));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM credito_config")), 1);
        QCOMPARE(ConsultaCredito::config().operador, QStringLiteral("999"));
        QCOMPARE(ConsultaCredito::config().ambiente, QStringLiteral("treinamento"));
        QVERIFY(BancoTeste::valor(QStringLiteral("SELECT alterado_em FROM credito_config")).toString() > QStringLiteral("2020"));
    }

    // Quem só vê as configurações não grava, nem chamando a operação direto
    void salvarConfigPedeONivel()
    {
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("configuracoes"), 1));
        ConsultaCredito::Config c;
        c.operador = QStringLiteral("1");
        QString erro;
        QVERIFY(!ConsultaCredito::salvarConfig(c, &erro));
        QVERIFY2(erro.contains(QStringLiteral("não pode alterar")), qPrintable(erro));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM credito_config")), 0);
    }

    // O id do registro é ignorado; a resposta volta idêntica, e também lida por fora do programa
    void gravarECarregar()
    {
        ConsultaCredito::Consulta c = consulta(7, QStringLiteral("2026-12-02 10:00:00"));
        c.id = 77;
        c.nome = QStringLiteral("Não vai ao banco");
        QByteArray resposta("{\"resultado\":{\"nome\":\"Jos\xc3\xa9\"}}\x00\xff\x80 fim", 40);
        for (int i = 0; i < 2000; ++i)
            resposta += "registro " + QByteArray::number(i) + ' ';
        QString erro;
        const qint64 id = ConsultaCredito::gravar(c, resposta, &erro);
        QVERIFY2(id > 0, qPrintable(erro));
        QVERIFY(id != 77);
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM credito_consultas WHERE id = 77")), 0);

        QByteArray lida("intocada");
        const ConsultaCredito::Consulta volta = ConsultaCredito::carregar(id, &lida);
        QCOMPARE(lida, resposta);
        QCOMPARE(volta.id, id);
        QCOMPARE(volta.idPessoa, 7);
        QCOMPARE(volta.nome, QString());
        QCOMPARE(volta.fonte, QStringLiteral("spc"));
        QCOMPARE(volta.documento, c.documento);
        QCOMPARE(volta.tipo, c.tipo);
        QCOMPARE(volta.produto, c.produto);
        QCOMPARE(volta.ambiente, c.ambiente);
        QCOMPARE(volta.protocolo, c.protocolo);
        QCOMPARE(volta.restricao, true);
        QCOMPARE(volta.autorizacaoData, c.autorizacaoData);
        QCOMPARE(volta.autorizacaoForma, c.autorizacaoForma);
        QCOMPARE(volta.usuario, c.usuario);
        QCOMPARE(volta.consultadoEm, c.consultadoEm);
        QCOMPARE(ConsultaCredito::carregar(id).id, id);

        QString porFora;
        QCOMPARE(lerPorFora(m_banco->caminhoDb(), id, &porFora), resposta);
        QVERIFY2(porFora.isEmpty(), qPrintable(porFora));
    }

    // A mais nova primeiro; com a mesma hora, o id maior; sem consultas, lista vazia
    void listaDaPessoa()
    {
        const qint64 a = ConsultaCredito::gravar(consulta(3, QStringLiteral("2026-01-01 08:00:00")), "a");
        const qint64 b = ConsultaCredito::gravar(consulta(3, QStringLiteral("2026-05-01 08:00:00")), "b");
        const qint64 c = ConsultaCredito::gravar(consulta(3, QStringLiteral("2026-05-01 08:00:00")), "c");
        ConsultaCredito::gravar(consulta(4, QStringLiteral("2026-06-01 08:00:00")), "d");
        QVERIFY(a > 0 && b > a && c > b);
        const QList<ConsultaCredito::Consulta> lista = ConsultaCredito::consultasDaPessoa(3);
        QCOMPARE(lista.size(), 3);
        QCOMPARE(lista.at(0).id, c);
        QCOMPARE(lista.at(1).id, b);
        QCOMPARE(lista.at(2).id, a);
        QVERIFY(ConsultaCredito::consultasDaPessoa(99).isEmpty());
        // Quem não tem acesso ao crédito não lê o histórico
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("credito"), 0));
        QVERIFY(ConsultaCredito::consultasDaPessoa(3).isEmpty());
        QCOMPARE(ConsultaCredito::carregar(a).id, 0);
    }

    // Uma consulta que não existe: id 0 e a resposta do chamador intocada
    void carregarSemLinha()
    {
        QByteArray resposta("fica");
        const ConsultaCredito::Consulta c = ConsultaCredito::carregar(12345, &resposta);
        QCOMPARE(c.id, 0);
        QCOMPARE(c.fonte, QStringLiteral("spc"));
        QCOMPARE(resposta, QByteArray("fica"));
    }

    // As linhas que chegam de outro computador podem vir estragadas: nada quebra, a resposta fica vazia
    void linhasEstragadas_data()
    {
        QTest::addColumn<QByteArray>("coluna");
        QTest::addColumn<QByteArray>("esperada");
        const QByteArray certa = qCompress(QByteArray("{\"ok\":1}"), 9).toBase64();
        QTest::newRow("não é base64") << QByteArray("@@@@ isto não é base64 @@@@") << QByteArray();
        QTest::newRow("cortada") << certa.left(certa.size() / 2) << QByteArray();
        QTest::newRow("vazia") << QByteArray() << QByteArray();
        // O cabeçalho diz 4 GB: recusado antes de reservar memória
        QTest::newRow("gigabytes") << (QByteArray("\xff\xff\xff\xf0", 4) + qCompress(QByteArray("x"), 9).mid(4)).toBase64()
                                   << QByteArray();
        QTest::newRow("17 MiB") << (QByteArray("\x01\x10\x00\x00", 4) + qCompress(QByteArray("x"), 9).mid(4)).toBase64()
                                << QByteArray();
        // O cabeçalho diz 64 bytes, mas o zlib rende 32 MiB (uma bomba de poucos KB vinda da rede): nada é lido
        // além do que foi dito
        QTest::newRow("bomba") << (QByteArray("\x00\x00\x00\x40", 4) + qCompress(QByteArray(32 * 1024 * 1024, '\0'), 9).mid(4)).toBase64()
                               << QByteArray();
        // Leitura tolerante: quebras de linha e espaços no meio são pulados
        QByteArray quebrada = certa;
        quebrada.insert(8, "\n ");
        QTest::newRow("com quebras") << quebrada << QByteArray("{\"ok\":1}");
    }
    void linhasEstragadas()
    {
        QFETCH(QByteArray, coluna);
        QFETCH(QByteArray, esperada);
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO credito_consultas (id, id_pessoa, restricao, consultado_em, "
                                                "ambiente, resposta_gz_b64) VALUES (5, 1, 2, 'ontem', 'PRODUCAO', ?)"),
                                 {QString::fromLatin1(coluna)}));
        QByteArray resposta("antes");
        const ConsultaCredito::Consulta c = ConsultaCredito::carregar(5, &resposta);
        QCOMPARE(c.id, 5);
        QCOMPARE(resposta, esperada);
        // restricao 2 não é restrição; os textos voltam como estão
        QCOMPARE(c.restricao, false);
        QCOMPARE(c.consultadoEm, QStringLiteral("ontem"));
        QCOMPARE(c.ambiente, QStringLiteral("PRODUCAO"));
        QCOMPARE(ConsultaCredito::consultasDaPessoa(1).size(), 1);
    }

private:
    std::unique_ptr<BancoTeste> m_banco;
};

QTEST_MAIN(TstConsultaCreditoBanco)
#include "tst_consultacreditobanco.moc"
