/*
 * Drives the entry-versus-exit photo comparison dialog through its real widgets and checks what
 * the screen shows against what lands in the database. init builds a small database and a folder
 * of generated pictures before each test or data row. Most tests then go through naTela, which
 * opens the dialog from the inspection editor, runs the test's lambda while the dialog is modal,
 * and closes it. Inside the lambda, widgets are found by object name or caption, and par reads the
 * stored row back by SQL. Replies to modal windows have to be armed before the click that opens
 * them.
 */
#include "assinatura/Assinatura.h"
#include "comuns/CampoValor.h"
#include "suporte/BancoTeste.h"
#include "suporte/Interacao.h"
#include "usuarios/Usuarios.h"
#include "vistorias/ComparacaoFotosDialog.h"
#include "vistorias/VistoriaDialog.h"
#include "vistorias/Vistorias.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Interacao::CaixaLida;

// QDesktopServices hands file URLs to this object instead of starting a real viewer. The handler
// is registered by the text "abrir", so the method must stay a slot with that exact name: a rename
// would still compile and fail at run time.
class VisualizadorFalso : public QObject
{
    Q_OBJECT
public:
    // Kept in arrival order, because the order of opening is compared too; init empties it so that
    // nothing leaks in from an earlier test.
    QList<QUrl> abertos;
public Q_SLOTS:
    void abrir(const QUrl &url) { abertos << url; }
};

namespace {

constexpr int kContrato = 3;
constexpr int kEntrada = 10;
constexpr int kSaida = 11;

// Ends the whole run through qFatal when no push button has this caption, so callers need no null
// check. The cast also turns radio buttons away: "Igual" and "Mudou" have to be fetched with radio
// or Interacao::botao.
QPushButton *bt(QWidget *raiz, const QString &texto)
{
    auto *b = qobject_cast<QPushButton *>(Interacao::botao(raiz, texto));
    if (!b)
        qFatal("sem o botão %s", qPrintable(texto));
    return b;
}

void vistoria(int id, const QString &tipo, int idBase, int concluida = 0)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data, id_base, concluida, criado_em) "
                                    "VALUES (?, ?, ?, '2024-01-10', ?, ?, '2024-01-01 10:00:00')"),
                     {id, kContrato, tipo, idBase, concluida});
}

void comodo(int id, int idVistoria, int ordem, const QString &nome)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistoria_comodos (id, id_vistoria, ordem, nome) VALUES (?, ?, ?, ?)"),
                     {id, idVistoria, ordem, nome});
}

// The same seed gives the same pixels, so two photos made with seed 1 match perfectly, while
// another seed changes the background, the rectangle's colour and its place. Seed 1 puts the
// rectangle at (90, 80) and seed 7 at (390, 200), inside the 640 × 480 picture; from seed 8 on it
// runs past the right edge (440 + 220 = 660). The file name comes from the seed too, so repeating
// one overwrites the file with an identical picture.
QString foto(const QString &pasta, int semente)
{
    QImage imagem(640, 480, QImage::Format_RGB32);
    imagem.fill(QColor::fromHsv((semente * 47) % 360, 120, 200));
    QPainter p(&imagem);
    p.setBrush(QColor::fromHsv((semente * 91) % 360, 255, 60));
    p.drawRect(40 + semente * 50, 60 + semente * 20, 220, 160);
    p.end();
    const QString caminho = pasta + QStringLiteral("/f%1.png").arg(semente);
    imagem.save(caminho, "PNG");
    return caminho;
}

} // namespace

// A tela "Entrada × Saída": os pontos com as marcas, a medida guardada ao mostrar, o veredito gravado na
// hora (Igual zera o reparo), a navegação, a troca da foto, a trava, os estados vazios e a aprovação.
class TstComparacaoFotosDialog : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init can build new ones for each run and cleanup can drop the
    // database before the folder, whose destructor deletes the pictures.
    std::unique_ptr<BancoTeste> banco;
    std::unique_ptr<QTemporaryDir> pasta;
    // A member rather than a local, because QDesktopServices keeps pointing to it from
    // initTestCase until cleanupTestCase.
    VisualizadorFalso visualizador;
    QString e1, e2, e3, s1;

    static QListWidget *pontos(QWidget *w) { return w->findChild<QListWidget *>(QStringLiteral("pontos")); }
    static QString texto(QWidget *w, const char *nome) { return w->findChild<QLabel *>(QString::fromLatin1(nome))->text(); }
    static QRadioButton *radio(QWidget *w, const QString &t) { return qobject_cast<QRadioButton *>(Interacao::botao(w, t)); }
    static QStringList linhas(QWidget *w)
    {
        QStringList l;
        for (int i = 0; i < pontos(w)->count(); ++i)
            l << pontos(w)->item(i)->text();
        return l;
    }

    // A missing row keeps these defaults, so it cannot pass for a stored repair of 0. An empty
    // resultado looks the same whether the row is missing or has no verdict yet; existe tells the
    // two apart.
    struct Linha
    {
        QString fotoSaida, resultado;
        double valor = -1;
        double semelhanca = -2;
        bool existe = false;
    };
    // Looks the pair up by its entry photo, and for inspection kSaida alone. A NULL column comes
    // back from QVariant as 0 or as an empty string, so those values do not prove that something
    // was written.
    static Linha par(const QString &fotoEntrada)
    {
        Linha l;
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT foto_saida, resultado, valor_reparo, semelhanca FROM vistoria_pares "
                                 "WHERE id_vistoria = ? AND foto_entrada = ?"));
        q.addBindValue(kSaida);
        q.addBindValue(fotoEntrada);
        if (q.exec() && q.next()) {
            l.existe = true;
            l.fotoSaida = q.value(0).toString();
            l.resultado = q.value(1).toString();
            l.valor = q.value(2).toDouble();
            l.semelhanca = q.value(3).toDouble();
        }
        return l;
    }

    // Abre a tela pelo editor e roda a ação dentro dela, já com o primeiro ponto mostrado
    void naTela(int idVistoria, const std::function<void(QDialog *)> &acao)
    {
        VistoriaDialog editor(nullptr, idVistoria);
        bool abriu = false;
        // Armed before abrirComparacao, because the dialog is modal: the line after that call runs
        // once the dialog has closed, and by then acao must have done its work.
        Interacao::quandoModal(QStringLiteral("Entrada × Saída"), [&](QWidget *w) {
            abriu = true;
            auto *tela = qobject_cast<QDialog *>(w);
            // Lets the events queued by the opening run first, so that point 1 is shown, measured
            // and saved before acao looks at it.
            QTest::qWait(0);
            QApplication::processEvents();
            acao(tela);
            // A failing QVERIFY or QCOMPARE inside acao returns from that lambda alone, so this
            // line still runs and the modal dialog does not hang the test.
            tela->reject();
        });
        editor.abrirComparacao();
        // If the dialog never opened, none of the checks in acao would have run and the test would
        // pass without having tested anything.
        QVERIFY(abriu);
    }

private Q_SLOTS:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &visualizador, "abrir"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Entrada: Sala (e1, e2) e Cozinha (e3); saída: Sala (s1, a mesma imagem de e1) e Copa
    void init()
    {
        banco = std::make_unique<BancoTeste>();
        QVERIFY2(banco->ok(), qPrintable(banco->erro()));
        pasta = std::make_unique<QTemporaryDir>();
        visualizador.abertos.clear();
        BancoTeste::exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (5, 'casa', 'Casa 1')"));
        BancoTeste::exec(QStringLiteral("INSERT INTO contratos (id, id_imovel, inicio, fim, prazo_meses, valor_aluguel) "
                                        "VALUES (?, 5, '2024-01-01', '2024-12-31', 12, 1000)"),
                         {kContrato});
        vistoria(kEntrada, QStringLiteral("entrada"), 0);
        vistoria(kSaida, QStringLiteral("saida"), kEntrada);
        comodo(101, kEntrada, 1, QStringLiteral("Sala"));
        comodo(102, kEntrada, 2, QStringLiteral("Cozinha"));
        comodo(111, kSaida, 1, QStringLiteral("Sala"));
        comodo(112, kSaida, 2, QStringLiteral("Copa"));
        // With this data e1, e2 and e3 are points 1, 2 and 3. The exit has one photo in its
        // "Sala", so s1 pairs with e1 and e2 is left without a partner; e3 has none because the
        // exit has no "Cozinha". "Copa" adds no point, since points come from the entry's photos.
        e1 = Vistorias::acrescentarFoto(kEntrada, 101, foto(pasta->path(), 1));
        e2 = Vistorias::acrescentarFoto(kEntrada, 101, foto(pasta->path(), 2));
        e3 = Vistorias::acrescentarFoto(kEntrada, 102, foto(pasta->path(), 3));
        s1 = Vistorias::acrescentarFoto(kSaida, 111, foto(pasta->path(), 1));
    }
    void cleanup()
    {
        Usuarios::sair();
        banco.reset();
        pasta.reset();
    }

    void marcaDoPonto_data()
    {
        // The rows pin which mark wins. A missing exit photo beats both a verdict and a similarity
        // of 0.9; a verdict beats the similarity, so "igual" at 0.1 still gets its tick. Without a
        // verdict the similarity decides: 0.8 is already green, while 0.795 must stay yellow, so
        // it may not be rounded to two places before the comparison.
        QTest::addColumn<QString>("fotoSaida");
        QTest::addColumn<QString>("resultado");
        QTest::addColumn<double>("semelhanca");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem foto") << "" << "igual" << 0.9 << "⚪  4 · Sala";
        QTest::newRow("igual") << "s" << "igual" << 0.1 << "✅  4 · Sala";
        QTest::newRow("mudou") << "s" << "mudou" << 0.9 << "❗  4 · Sala";
        QTest::newRow("sem medida") << "s" << "" << -1.0 << "·  4 · Sala";
        QTest::newRow("0,8") << "s" << "" << 0.8 << "🟢  4 · Sala";
        QTest::newRow("0,795") << "s" << "" << 0.795 << "🟡  4 · Sala";
    }
    void marcaDoPonto()
    {
        QFETCH(QString, fotoSaida);
        QFETCH(QString, resultado);
        QFETCH(double, semelhanca);
        QFETCH(QString, texto);
        Vistorias::Par p;
        p.ponto = 4;
        p.comodo = QStringLiteral("Sala");
        p.fotoSaida = fotoSaida;
        p.resultado = resultado;
        p.semelhanca = semelhanca;
        QCOMPARE(ComparacaoFotosDialog::textoDoPonto(p), texto);
    }

    // O quadro amarelo só com região; a imagem cabe no tamanho pedido sem deformar
    void imagemComQuadro()
    {
        const QString arquivo = foto(pasta->path(), 7);
        const QPixmap sem = ComparacaoFotosDialog::imagemDaFoto(arquivo, QSize(320, 320));
        // 640 × 480 into 320 × 320: the width is the limit, the factor is 0.5, and the height
        // comes out at 240.
        QCOMPARE(sem.size(), QSize(320, 240));
        // The region is given in fractions of the picture. At 320 × 240 it starts at (160, 120)
        // and measures 40 × 40, and the frame is drawn 6 pixels outside it.
        const QPixmap com = ComparacaoFotosDialog::imagemDaFoto(arquivo, QSize(320, 320), QRectF(0.5, 0.5, 0.125, 1.0 / 6));
        const QImage img = com.toImage();
        // A borda de cima do quadro: y = 0,5·240 − 6 = 114, de x = 160 − 6 a 160 + 40 + 6
        QCOMPARE(QColor(img.pixel(180, 114)), QColor(255, 193, 7));
        // The same pixel without a region shows that the colour comes from the frame and not from
        // the picture.
        QVERIFY(QColor(sem.toImage().pixel(180, 114)) != QColor(255, 193, 7));
        QVERIFY(ComparacaoFotosDialog::imagemDaFoto(pasta->path() + QStringLiteral("/nada.jpg"), QSize(320, 240)).isNull());
    }

    // O primeiro ponto é medido e guardado ao aparecer; os vereditos vão ao banco na hora
    void vereditosENavegacao()
    {
        QVERIFY(!e1.isEmpty() && !s1.isEmpty());
        QCOMPARE(Vistorias::pares(kSaida).size(), 3);
        naTela(kSaida, [&](QDialog *t) {
            QCOMPARE(texto(t, "tituloPonto"), QStringLiteral("Ponto 1 de 3 · Sala"));
            const Linha medida = par(e1);
            QVERIFY(medida.existe);
            QCOMPARE(medida.fotoSaida, s1);
            // s1 has the same pixels as e1, but the check asks for the green threshold and not for
            // 1.0, so it does not depend on the exact score.
            QVERIFY(medida.semelhanca >= 0.8);
            QCOMPARE(linhas(t), (QStringList{"🟢  1 · Sala", "⚪  2 · Sala", "⚪  3 · Cozinha"}));
            QVERIFY2(texto(t, "dica").startsWith(QStringLiteral("🟢 Semelhança de ")), qPrintable(texto(t, "dica")));
            QVERIFY(!bt(t, "◀ Anterior")->isEnabled());
            QVERIFY(bt(t, "Próximo ▶")->isEnabled());
            QVERIFY(!t->findChild<QLabel *>(QStringLiteral("fotoEntrada"))->pixmap().isNull());
            QVERIFY(!t->findChild<QLabel *>(QStringLiteral("fotoSaida"))->pixmap().isNull());

            auto *reparo = t->findChild<CampoValor *>(QStringLiteral("reparo"));
            // The field fills from the cents up: the digits 15000 become R$ 150,00. The amount is
            // saved at once and does not pick a verdict by itself.
            Interacao::digitar(reparo, QStringLiteral("15000"));
            QCOMPARE(par(e1).valor, 150.0);
            QCOMPARE(par(e1).resultado, QString());
            Interacao::clicar(radio(t, "Mudou"));
            QCOMPARE(par(e1).resultado, QStringLiteral("mudou"));
            QCOMPARE(par(e1).valor, 150.0);
            QCOMPARE(pontos(t)->item(0)->text(), QStringLiteral("❗  1 · Sala"));
            // "Igual" leaves nothing to repair, so the 150,00 must go from both the field and the
            // stored row; checking one of them would miss a stale amount in the other.
            Interacao::clicar(radio(t, "Igual"));
            QCOMPARE(reparo->text(), QStringLiteral("R$ 0,00"));
            QCOMPARE(par(e1).resultado, QStringLiteral("igual"));
            QCOMPARE(par(e1).valor, 0.0);
            QCOMPARE(pontos(t)->item(0)->text(), QStringLiteral("✅  1 · Sala"));

            // O ponto sem veredito mostra os dois desmarcados; a observação grava o veredito vazio
            Interacao::clicar(bt(t, "Próximo ▶"));
            QCOMPARE(texto(t, "tituloPonto"), QStringLiteral("Ponto 2 de 3 · Sala"));
            QVERIFY(!radio(t, "Igual")->isChecked());
            QVERIFY(!radio(t, "Mudou")->isChecked());
            QCOMPARE(texto(t, "dica"), QStringLiteral("⚪ Falta a foto da saída deste ponto."));
            QVERIFY(texto(t, "fotoSaida").startsWith(QStringLiteral("Sem foto da saída para este ponto.\n")));
            auto *obs = t->findChild<QLineEdit *>(QStringLiteral("observacao"));
            Interacao::digitar(obs, QStringLiteral("riscado"));
            // QLineEdit normally emits this on Enter or on losing focus; emitting it here keeps
            // the save independent of window focus.
            emit obs->editingFinished();
            QCOMPARE(par(e2).resultado, QString());
            // A missing row would also give the empty verdict above, so the row itself has to be
            // checked.
            QVERIFY(par(e2).existe);
            QVERIFY(BancoTeste::valor(QStringLiteral("SELECT observacao FROM vistoria_pares WHERE foto_entrada = ?"), {e2})
                        .toString()
                    == QStringLiteral("riscado"));

            // O último: sem "Próximo"; a Cozinha não existe na saída
            Interacao::clicar(bt(t, "Próximo ▶"));
            QVERIFY(!bt(t, "Próximo ▶")->isEnabled());
            QVERIFY(bt(t, "◀ Anterior")->isEnabled());
            CaixaLida aviso;
            Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
            Interacao::clicar(bt(t, "Trocar a foto da saída..."));
            QCOMPARE(aviso.titulo, QStringLiteral("Trocar a foto"));
            QCOMPARE(aviso.texto, QStringLiteral("Na saída não há um cômodo chamado \"Cozinha\"."));

            // Dois cliques abrem as duas grandes (só a da entrada quando não há a da saída)
            pontos(t)->setCurrentRow(0);
            // Point 1 is current again and has both photos, so two files must open, the entry's
            // before the exit's.
            emit pontos(t)->itemDoubleClicked(pontos(t)->item(0));
            QCOMPARE(visualizador.abertos, (QList<QUrl>{QUrl::fromLocalFile(Vistorias::arquivoFoto(kEntrada, e1, true)),
                                                        QUrl::fromLocalFile(Vistorias::arquivoFoto(kSaida, s1, true))}));
            QVERIFY(texto(t, "resumo").startsWith(QStringLiteral("<b>")));
        });
    }

    // Trocar a foto: o escolhedor mostra as do cômodo na saída; a escolhida fica ligada ao ponto
    // O veredito que não grava (um gatilho recusa) avisa, e a lista não mostra o ponto como decidido
    void vereditoQueNaoGrava()
    {
        QVERIFY(!e1.isEmpty() && !s1.isEmpty());
        naTela(kSaida, [&](QDialog *t) {
            QVERIFY(par(e1).existe); // a medida de ao abrir já gravou
            // The trigger fires on UPDATE alone, so it needs the row that the measurement has
            // already stored. Created inside the open screen, it leaves that first save alone and
            // refuses the verdict.
            QVERIFY(BancoTeste::exec(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON vistoria_pares BEGIN "
                                                    "SELECT RAISE(ABORT, 'disco cheio'); END")));
            Interacao::CaixaLida aviso;
            Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
            Interacao::clicar(radio(t, "Mudou"));
            QVERIFY(Interacao::esperar([&]() { return aviso.apareceu; }, 10000));
            QCOMPARE(aviso.titulo, QStringLiteral("Entrada × Saída"));
            QVERIFY2(aviso.texto.startsWith(QStringLiteral("Não foi possível gravar este ponto:\n")), qPrintable(aviso.texto));
            QVERIFY(aviso.texto.contains(QStringLiteral("disco cheio")));
            QCOMPARE(par(e1).resultado, QString());
            // A warning is not enough: the refused verdict may not show in the row or in the list.
            // The item keeps the green mark of its similarity and does not turn to ❗.
            QCOMPARE(pontos(t)->item(0)->text(), QStringLiteral("🟢  1 · Sala"));
            // Removed while the screen is still open, so that a write made on closing would not be
            // refused and raise a box that nobody answers.
            QVERIFY(BancoTeste::exec(QStringLiteral("DROP TRIGGER recusa")));
        });
    }

    void trocaDaFoto()
    {
        // The second photo of the exit's "Sala" fills the gap at e2. It pairs up without adding a
        // point, so the count stays at 3.
        const QString s2 = Vistorias::acrescentarFoto(kSaida, 111, foto(pasta->path(), 5));
        QVERIFY(!s2.isEmpty());
        QCOMPARE(Vistorias::pares(kSaida).size(), 3);
        naTela(kSaida, [&](QDialog *t) {
            pontos(t)->setCurrentRow(1);
            QCOMPARE(Vistorias::pares(kSaida).at(1).fotoSaida, s2);
            QString titulo;
            int quantas = 0;
            Interacao::quandoModal(QStringLiteral("A foto da saída do ponto 2"), [&](QWidget *w) {
                auto *lista = w->findChild<QListWidget *>(QStringLiteral("fotosDaSaida"));
                titulo = w->windowTitle();
                // Copied out because the picker is gone when the checks after the click run. If it
                // never opened, this stays 0 and the comparison with 2 fails.
                quantas = lista->count();
                QListWidgetItem *primeira = lista->item(0);
                QCOMPARE(primeira->data(Qt::UserRole).toString(), s1);
                emit lista->itemDoubleClicked(primeira);
            });
            Interacao::clicar(bt(t, "Trocar a foto da saída..."));
            QCOMPARE(quantas, 2);
            QCOMPARE(pontos(t)->currentRow(), 1);
            QCOMPARE(par(e2).fotoSaida, s1);
            // The pictures of e2 and s1 differ, so any score from 0 up will do; a missing row
            // would give -2 and fail.
            QVERIFY(par(e2).semelhanca >= 0);
            // The choice is stored in two places, the pair's row and the exit photo's
            // id_foto_base, and pares must agree with both.
            QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT id_foto_base FROM vistoria_fotos WHERE id_vistoria = ? AND id = ?"),
                                       {kSaida, s1})
                         .toString(),
                     e2);
            QCOMPARE(Vistorias::pares(kSaida).at(1).fotoSaida, s1);
        });
    }

    // Travada: o veredito e a troca param; a medida do ponto mostrado ainda é guardada
    void travada()
    {
        // Locked directly in the database, and before naTela, so that the editor already finds the
        // inspection concluded when it loads.
        BancoTeste::exec(QStringLiteral("UPDATE vistorias SET concluida = 1 WHERE id = ?"), {kSaida});
        QVERIFY(!e1.isEmpty());
        QCOMPARE(Vistorias::pares(kSaida).size(), 3);
        naTela(kSaida, [&](QDialog *t) {
            // Interacao::botao and not bt, which would abort on the two radio buttons.
            for (const char *b : {"Igual", "Mudou", "Trocar a foto da saída..."})
                QVERIFY2(!Interacao::botao(t, QString::fromUtf8(b))->isEnabled(), b);
            QVERIFY(!t->findChild<QLineEdit *>(QStringLiteral("observacao"))->isEnabled());
            QVERIFY(!t->findChild<CampoValor *>(QStringLiteral("reparo"))->isEnabled());
            // Locking stops changes, not reading: moving between points and producing the report
            // stay available.
            QVERIFY(bt(t, "Próximo ▶")->isEnabled());
            QVERIFY(bt(t, "Laudo comparativo (PDF)")->isEnabled());
            QVERIFY(par(e1).existe);
        });
    }

    // Sem base, ou com a entrada sem fotos: a frase do título e tudo parado
    void semPontos_data()
    {
        QTest::addColumn<int>("idBase");
        QTest::addColumn<QString>("titulo");
        // 0 links no entry at all; 20 is an entry with a room and no photos. Both give an empty
        // list, so the sentence in the title is what tells them apart.
        QTest::newRow("sem base") << 0 << "Esta vistoria de saída não tem uma vistoria de entrada para comparar.";
        QTest::newRow("entrada sem fotos") << 20 << "A vistoria de entrada não tem fotos: não há pontos para comparar.";
    }
    void semPontos()
    {
        QFETCH(int, idBase);
        QFETCH(QString, titulo);
        // A separate pair of inspections, so that none of init's photos can turn into points.
        vistoria(20, QStringLiteral("entrada"), 0);
        comodo(201, 20, 1, QStringLiteral("Sala"));
        vistoria(21, QStringLiteral("saida"), idBase);
        QCOMPARE(Vistorias::carregar(21).id, 21);
        naTela(21, [&](QDialog *t) {
            QCOMPARE(texto(t, "tituloPonto"), titulo);
            QCOMPARE(pontos(t)->count(), 0);
            for (const char *b : {"Igual", "Mudou", "Trocar a foto da saída...", "◀ Anterior", "Próximo ▶"})
                QVERIFY2(!Interacao::botao(t, QString::fromUtf8(b))->isEnabled(), b);
            QVERIFY(bt(t, "Mandar para aprovação...")->isEnabled());
        });
    }

    // Pontos sem foto ou sem avaliar: pergunta antes; sem a assinatura configurada, avisa e gera o laudo
    void mandarParaAprovacao_data()
    {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<int>("laudos");
        QTest::newRow("não") << "No" << 0;
        QTest::newRow("sim") << "Yes" << 1;
    }
    void mandarParaAprovacao()
    {
        QFETCH(QString, resposta);
        QFETCH(int, laudos);
        QVERIFY(!e1.isEmpty());
        QCOMPARE(Vistorias::pares(kSaida).size(), 3);
        naTela(kSaida, [&](QDialog *t) {
            CaixaLida pergunta;
            CaixaLida aviso;
            Interacao::quandoModal(QStringLiteral("Mandar para aprovação"), [&](QWidget *w) {
                auto *caixa = qobject_cast<QMessageBox *>(w);
                // The question and the later warning share one title, so the flag is what makes
                // this callback take the first box as the question.
                if (!pergunta.apareceu) {
                    pergunta.apareceu = true;
                    pergunta.texto = caixa->text();
                    if (resposta == QLatin1String("Yes")) {
                        // The second callback is armed before the click on Yes below, because that
                        // click is what leads to the warning.
                        Interacao::quandoModal(QStringLiteral("Mandar para aprovação"), [&](QWidget *w2) {
                            aviso.apareceu = true;
                            aviso.texto = qobject_cast<QMessageBox *>(w2)->text();
                            qobject_cast<QMessageBox *>(w2)->accept();
                        });
                    }
                    caixa->button(resposta == QLatin1String("Yes") ? QMessageBox::Yes : QMessageBox::No)->click();
                }
            });
            Interacao::clicar(bt(t, "Mandar para aprovação..."));
            // "No" ends with the question; "Yes" has to wait for the warning too, or its text
            // would be compared while still empty.
            QVERIFY(Interacao::esperar([&]() { return pergunta.apareceu && (resposta == "No" || aviso.apareceu); }));
            QCOMPARE(pergunta.texto, Vistorias::resumoDaSaida(kSaida).texto()
                                         + QStringLiteral("\n\nMandar assim mesmo? O laudo mostra os pontos sem foto ou "
                                                          "sem avaliar."));
            if (resposta == QLatin1String("Yes"))
                QVERIFY(aviso.texto.startsWith(QStringLiteral("A assinatura digital ainda não está configurada")));
            // With "Yes" the report is stored even though nothing can be sent for signature, hence
            // 1; "No" must leave no document behind.
            const int guardados = BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM documentos_emitidos"));
            QCOMPARE(guardados, laudos);
        });
    }

    // Com a assinatura configurada: o laudo comparativo guardado vai ao envio, e fica na saída
    void aprovacaoComAssinaturaConfigurada()
    {
        QVERIFY(!e1.isEmpty());
        QCOMPARE(Vistorias::pares(kSaida).size(), 3);
        Assinatura::salvarToken(QStringLiteral("chave-de-teste"));
        bool enviou = false;
        naTela(kSaida, [&](QDialog *t) {
            // Two replies are armed before the click: Yes to the question about unfinished points,
            // then a cancel of the sending dialog.
            Interacao::responderCaixa(QStringLiteral("Yes"));
            Interacao::quandoModal(QStringLiteral("Enviar para assinar"), [&](QWidget *w) {
                enviou = true;
                static_cast<QDialog *>(w)->reject();
            });
            Interacao::clicar(bt(t, "Mandar para aprovação..."));
        });
        // Cleared before the checks, because a failing QVERIFY returns at once and would leave the
        // token for the tests that follow.
        Assinatura::salvarToken(QString());
        QVERIFY(enviou);
        // Cancelling the sending must not undo the report: the exit keeps the id of the stored
        // document.
        const int doc = Vistorias::carregar(kSaida).idDocComparativo;
        QVERIFY(doc > 0);
        QCOMPARE(BancoTeste::valor(QStringLiteral("SELECT nome_arquivo FROM documentos_emitidos WHERE id = ?"), {doc})
                     .toString()
                     .left(40),
                 QStringLiteral("Laudo comparativo - entrada x saída - co"));
    }

    void aprovacao_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("texto");
        // The text counts who is still to sign, not who has signed: with assinados = 1 and total =
        // 3 it says 2 de 3.
        QTest::newRow("aguardando") << "aguardando" << "<span style='color:#b08900'>⏳ Aguardando a aprovação: 2 de 3</span>";
        QTest::newRow("assinado") << "assinado" << "<span style='color:#2f9e44'>✅ Aprovado por todos</span>";
        QTest::newRow("recusado") << "recusado"
                                  << "<span style='color:#d64545'>❌ Contestado (o motivo está na Autentique)</span>";
        QTest::newRow("erro") << "erro" << "";
    }
    void aprovacao()
    {
        QFETCH(QString, situacao);
        // This local hides the helper texto, so the label is looked up in full below.
        QFETCH(QString, texto);
        QCOMPARE(Vistorias::carregar(kSaida).id, kSaida);
        // The label is reached through two links: the inspection's id_doc_comparativo and the
        // signature's id_documento. Both rows must carry the same number, here 77; no report is
        // generated.
        BancoTeste::exec(QStringLiteral("UPDATE vistorias SET id_doc_comparativo = 77 WHERE id = ?"), {kSaida});
        BancoTeste::exec(QStringLiteral("INSERT INTO assinaturas (id, id_documento, situacao, assinados, total) "
                                        "VALUES (1, 77, ?, 1, 3)"),
                         {situacao});
        naTela(kSaida, [&](QDialog *t) { QCOMPARE(t->findChild<QLabel *>(QStringLiteral("aprovacao"))->text(), texto); });
    }
};

QTEST_MAIN(TstComparacaoFotosDialog)
#include "tst_comparacaofotosdialog.moc"
