/*
 * Drives the advert list, the advert form and the showcase dialog as a user would: real widgets
 * are clicked, message boxes are answered, and the outcome is read from the table, the labels, the
 * database and a fake server. Because a modal box holds up the click that opened it, its answer is
 * always arranged before that click. Publishing and checking against the site finish later, so
 * those tests wait on a condition. init() and cleanup() renew the database and the fake server
 * around each test.
 */
#include "anuncios/AnuncioFicha.h"
#include "anuncios/Anuncios.h"
#include "anuncios/AnunciosView.h"
#include "DadosAnuncios.h"
#include "DadosAnunciosRede.h"
#include "suporte/AcessoTeste.h"
#include "suporte/BancoTeste.h"
#include "suporte/ConfirmacaoRecusada.h"
#include "suporte/FakeAnuncios.h"
#include "suporte/Interacao.h"

#include "banco/CfgApp.h"
#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Interacao;

// A tela "Anúncios", a ficha do anúncio e a vitrine, de verdade, fora da tela.
class TstAnunciosView : public QObject
{
    Q_OBJECT

private:
    // Set up again for each test. The fake server records the requests it receives, which lets a
    // test prove that something was not sent.
    BancoTeste *m_banco = nullptr;
    FakeAnuncios *m_fake = nullptr;

    // Finds a button by its visible text and stops the whole run if there is none. QVERIFY cannot
    // be used here because it returns without a value. Tests that only ask whether a button exists
    // call botao() directly.
    static QPushButton *btn(QWidget *raiz, const QString &texto)
    {
        auto *b = qobject_cast<QPushButton *>(botao(raiz, texto));
        if (!b)
            qFatal("botão %s não achado", qPrintable(texto));
        return b;
    }
    static QString celula(QTableView *t, int linha, int coluna)
    {
        return t->model()->index(linha, coluna).data().toString();
    }

private slots:
    void init()
    {
        m_banco = new BancoTeste;
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
        // The callback supplies a fixed token for the requests. The database comes first because
        // its folder is passed along here.
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return QStringLiteral("tok"); }, {});
        m_fake = new FakeAnuncios;
        m_fake->cep(QStringLiteral("89600000"), QStringLiteral("4209003"));
    }
    void cleanup()
    {
        // The signed-in user outlives a single test, so the access level set by botoesPorNivel
        // must be dropped before the next one, while the database still exists.
        Usuarios::sair();
        delete m_fake;
        m_fake = nullptr;
        delete m_banco;
        m_banco = nullptr;
    }

    void listaVazia()
    {
        AnunciosView v;
        v.show();
        QCOMPARE(v.findChild<QTableView *>()->model()->rowCount(), 0);
        // With no rows, only creating an advert makes sense. The buttons that act on a selected
        // row must all be off.
        QVERIFY(botao(&v, QStringLiteral("Novo anúncio"))->isEnabled());
        for (const QString &b : {QStringLiteral("Exibir"), QStringLiteral("Alterar"), QStringLiteral("Publicar"),
                                 QStringLiteral("Pausar"), QStringLiteral("Tirar do ar"), QStringLiteral("Ver no site"),
                                 QStringLiteral("Excluir")})
            QVERIFY2(!botao(&v, b)->isEnabled(), qPrintable(b));
        QVERIFY(v.findChildren<QLabel *>().size() > 0);
        bool achou = false;
        // The hint is looked for by its text among all labels, so its place in the layout may
        // change freely.
        for (QLabel *l : v.findChildren<QLabel *>())
            achou = achou || l->text() == QStringLiteral("Nenhum anúncio ainda: clique em Novo anúncio.");
        QVERIFY(achou);
        // os oito botões com a mesma largura
        const int largura = btn(&v, QStringLiteral("Novo anúncio"))->width();
        // A floor on the width, so that equal widths cannot be reached by making all the buttons
        // too narrow.
        QVERIFY(largura >= 120);
        for (const QString &b : {QStringLiteral("Exibir"), QStringLiteral("Tirar do ar"), QStringLiteral("Excluir")})
            QCOMPARE(btn(&v, b)->width(), largura);
        // a tela ao abrir confere o site e pede os modelos, sem mostrar nada
        QVERIFY(m_fake->api().esperarPedidos(2));
    }

    void linhasBotoesEBusca()
    {
        DadosAnunciosRede::anuncioPronto(7, 1);
        DadosAnuncios::imovel(8, QStringLiteral("casa"));
        Anuncios::Anuncio b = Anuncios::carregar(8);
        b.titulo = QStringLiteral("<b>Casa</b> & quintal");
        QVERIFY(Anuncios::salvar(b));
        // Gives each row a known date, since the list is ordered by last change: property 7 gets
        // 2026-01-01 and property 8 gets 2026-01-02, so 8 comes first.
        BancoTeste::exec(QStringLiteral("UPDATE anuncios SET alterado_em = '2026-01-0' || (id_imovel - 6) || ' 10:00:00'"));
        AnunciosView v;
        v.show();
        auto *t = v.findChild<QTableView *>();
        QCOMPARE(t->model()->rowCount(), 2);
        QCOMPARE(t->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Imóvel está"));
        // o mais recente primeiro; o texto com marcação aparece como foi escrito
        QCOMPARE(celula(t, 0, 1), QStringLiteral("<b>Casa</b> & quintal"));
        QCOMPARE(celula(t, 0, 5), QStringLiteral("Rascunho (só aqui)"));
        // Row 1 is property 7, prepared with one photo and no contract, hence "1" and "Vago".
        QCOMPARE(celula(t, 1, 3), QStringLiteral("1"));
        QCOMPARE(celula(t, 1, 4), QStringLiteral("Vago"));
        // Selects by property id and not by row, so the test does not depend on the order of the
        // list.
        v.selecionar(7);
        QCOMPARE(v.idSelecionado(), 7);
        QVERIFY(btn(&v, QStringLiteral("Excluir"))->isEnabled());
        // A draft can be deleted but not paused. Publishing swaps the two, as checked further
        // down.
        QVERIFY(!btn(&v, QStringLiteral("Pausar"))->isEnabled());

        // publicar pela tela: a caixa de informação com a mensagem do serviço
        CaixaLida lida;
        // The reply is armed first and writes into lida when the box shows up, so lida has to stay
        // alive until then.
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(btn(&v, QStringLiteral("Publicar")));
        // Publishing involves several exchanges with the fake server, so the box comes some time
        // after the click.
        QVERIFY(esperar([&] { return lida.apareceu; }, 20000));
        QCOMPARE(lida.titulo, QStringLiteral("Anúncios"));
        QCOMPARE(lida.texto, QStringLiteral("Anúncio publicado."));
        // The list is refreshed after publishing and must keep the same advert selected, or the
        // next click would act on another one.
        QCOMPARE(v.idSelecionado(), 7);
        QCOMPARE(celula(t, 1, 5), QStringLiteral("No ar · vitrine e portal"));
        QCOMPARE(celula(t, 1, 6), QStringLiteral("T7"));
        // The model gives the colour as a brush, so the colour is taken out of it before
        // comparing.
        QCOMPARE(t->model()->index(1, 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(QStringLiteral("#2f9e44")));
        // The publish button changes its text once the advert is on the air. btn() searches by
        // text, so this line also proves the change.
        QCOMPARE(btn(&v, QStringLiteral("Atualizar no site"))->isEnabled(), true);
        QVERIFY(btn(&v, QStringLiteral("Pausar"))->isEnabled());
        QVERIFY(!btn(&v, QStringLiteral("Excluir"))->isEnabled());

        // a busca, sem caixa, no título e no código
        digitar(v.findChild<QLineEdit *>(), QStringLiteral("t7"));
        // A lower case "t7" finds the code T7, which exists only since the publication above. The
        // other row has no match and disappears.
        QCOMPARE(t->model()->rowCount(), 1);
        v.findChild<QLineEdit *>()->clear();
        QCOMPARE(t->model()->rowCount(), 2);
    }

    void alugadoPerguntaAntes()
    {
        DadosAnunciosRede::anuncioPronto(7, 1);
        DadosAnuncios::pessoa(50, QStringLiteral("Inquilino <i>Novo</i>"));
        DadosAnuncios::contrato(1, 7, QStringLiteral("2025-01-01"), 900, QStringLiteral("residencial"), QStringLiteral("ativo"), 50);
        AnunciosView v;
        v.show();
        v.selecionar(7);
        // Forgets the requests made when the screen opened, so that what is found below can only
        // come from the click.
        m_fake->api().limparPedidos();
        CaixaLida lida;
        responderCaixa(QStringLiteral("No"), &lida);
        clicar(btn(&v, QStringLiteral("Publicar")));
        // No waiting here: the question is asked inside the click, before anything is sent.
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Publicar"));
        QCOMPARE(lida.texto, QStringLiteral("Este imóvel está alugado (Alugado para Inquilino <i>Novo</i>).\n\nPublicar mesmo "
                                            "assim (ex.: o contrato termina em breve)?"));
        // There is no event to wait for when nothing should happen, so a short pause gives an
        // unwanted request time to appear.
        QTest::qWait(50);
        QVERIFY(!m_fake->ordem().contains(QStringLiteral("PUT /v1/anuncios/config")));
        QVERIFY(btn(&v, QStringLiteral("Publicar"))->isEnabled()); // não ficou ocupada
        // After a "No" the screen must be usable again, so neither a disabled button nor a wait
        // cursor may remain.
        QVERIFY(!QApplication::overrideCursor());
    }

    void excluirPelaTela()
    {
        DadosAnunciosRede::anuncioPronto(7, 1);
        AnunciosView v;
        v.show();
        v.selecionar(7);
        CaixaLida lida;
        responderCaixa(QStringLiteral("Yes"), &lida);
        clicar(btn(&v, QStringLiteral("Excluir")));
        QVERIFY(lida.apareceu);
        QVERIFY(lida.texto.startsWith(QStringLiteral("Apagar o anúncio de Unidade 7")));
        QCOMPARE(v.findChild<QTableView *>()->model()->rowCount(), 0);
        // The photo rows go with the advert. anuncioPronto had created one, so zero means it was
        // removed.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncio_fotos")), 0);
    }

    void botoesPorNivel_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QStringList>("visiveis");
        // Level 1 can look and compare with the site, and level 2 can also create and edit.
        // Publishing, pausing, taking down and deleting appear in neither list.
        QTest::newRow("só ver") << 1 << QStringList{"Exibir", "Ver no site", "Conferir no site"};
        QTest::newRow("alterar") << 2 << QStringList{"Exibir", "Ver no site", "Conferir no site", "Novo anúncio", "Alterar"};
    }
    void botoesPorNivel()
    {
        QFETCH(int, nivel);
        QFETCH(QStringList, visiveis);
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("anuncios"), nivel));
        AnunciosView v;
        v.show();
        // The view is shown first because isVisible() is false for children of a hidden window,
        // and the buttons left out by the permissions could not be told from the others.
        PermissoesTela::aplicar(&v, QStringLiteral("anuncios"));
        QStringList vistos;
        for (QPushButton *b : v.findChildren<QPushButton *>())
            if (b->isVisible())
                vistos << b->text();
        // findChildren follows the widget tree and not the order of the expected list, so both are
        // sorted before comparing.
        std::sort(vistos.begin(), vistos.end());
        std::sort(visiveis.begin(), visiveis.end());
        QCOMPARE(vistos, visiveis);
    }

    void fichaNovaEDescartar()
    {
        DadosAnuncios::imovel(9, QStringLiteral("casa"));
        auto *ficha = new AnuncioFicha(nullptr);
        ficha->abrir(9, true);
        QCOMPARE(ficha->titulo(), QStringLiteral("Anúncio · Unidade 9 - Rua XV, 120"));
        auto *estado = ficha->findChild<QLabel *>(QStringLiteral("estado"));
        QVERIFY(estado->text().startsWith(QStringLiteral("Anúncio novo: os dados vieram do cadastro do imóvel.")));
        // A new advert counts as changed before anything is typed, because its suggested data is
        // not stored yet. That is what makes podeSair() ask.
        QVERIFY(ficha->fichaMudou());
        QCOMPARE(ficha->findChild<QLineEdit *>(QStringLiteral("titulo"))->text(), QStringLiteral("Casa no bairro Centro"));
        CaixaLida lida;
        // "Descartar" is a button with its own text, so it is found by that text. The title and
        // message are copied before the click, which closes the box.
        quandoModal<QMessageBox>([&](QMessageBox *caixa) {
            lida = {caixa->windowTitle(), caixa->text(), true};
            for (QAbstractButton *b : caixa->buttons())
                if (b->text() == QLatin1String("Descartar"))
                    b->click();
        });
        // The question opens and is answered inside this call, and discarding lets the form close.
        // The count below shows that opening the form had written nothing.
        QVERIFY(ficha->podeSair());
        QCOMPARE(lida.texto, QStringLiteral("O anúncio novo ainda não foi salvo."));
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM anuncios")), 0);
        delete ficha;
    }

    void fichaSalvaComTituloEEscapa()
    {
        DadosAnuncios::imovel(9, QStringLiteral("casa"));
        AnuncioFicha ficha(nullptr);
        ficha.show();
        ficha.abrir(9, true);
        auto *titulo = ficha.findChild<QLineEdit *>(QStringLiteral("titulo"));
        titulo->clear();
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(btn(&ficha, QStringLiteral("Salvar")));
        QCOMPARE(lida.texto, QStringLiteral("Escreva o título do anúncio."));
        // The refused save leaves the form in edit mode, so the title can be corrected and saved
        // with the next click.
        QVERIFY(ficha.editando());
        substituir(titulo, QStringLiteral("Casa <b>boa</b>"));
        clicar(btn(&ficha, QStringLiteral("Salvar")));
        QVERIFY(!ficha.editando());
        // The text is stored exactly as typed. Escaping belongs to the moment of display, as the
        // rest of this test shows.
        QCOMPARE(Anuncios::carregar(9).titulo, QStringLiteral("Casa <b>boa</b>"));
        // o estado publicado mostra os textos do servidor escapados
        BancoTeste::exec(QStringLiteral("UPDATE anuncios SET situacao = 'publicado', situacao_servidor = 'retirado_equipe', "
                                        "motivo_fora_do_portal = '<img src=x>', url = 'javascript:alert(1)', codigo = 'A<1'"));
        // The row was changed directly in the database, so the form must be told to show it again;
        // until then the label holds the earlier state.
        ficha.mostrar();
        const QString estado = ficha.findChild<QLabel *>(QStringLiteral("estado"))->text();
        // The label shows rich text, so a reason sent by the server must appear as characters.
        // "<img" has to reach the label as "&lt;img", or it would be treated as a picture.
        QVERIFY2(estado.contains(QStringLiteral("Ondrel Tec: &lt;img src=x&gt;.")), qPrintable(estado));
        QVERIFY2(estado.contains(QStringLiteral("Código A&lt;1")), qPrintable(estado));
        QVERIFY(!estado.contains(QStringLiteral("<img")));
    }

    void fichaPublicaDoBotao()
    {
        DadosAnunciosRede::anuncioPronto(7, 2);
        // Declared before the form so that it is destroyed after it, since the form holds a
        // pointer to it.
        QNetworkAccessManager rede;
        AnuncioFicha ficha(&rede);
        ficha.show();
        ficha.abrir(7, false);
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(btn(&ficha, QStringLiteral("Publicar")));
        QVERIFY(esperar([&] { return lida.apareceu; }, 20000));
        QCOMPARE(lida.texto, QStringLiteral("Anúncio publicado."));
        // Once published, the form offers updating in place of publishing, and the photos can be
        // fetched back from the site.
        QVERIFY(botao(&ficha, QStringLiteral("Atualizar no site")));
        QVERIFY(botao(&ficha, QStringLiteral("Baixar as fotos do site"))->isEnabled());
        QVERIFY(ficha.findChild<QLabel *>(QStringLiteral("estado"))->text().startsWith(QStringLiteral("<b>No ar</b>. Código T7")));
    }

    // A ficha fechada no meio da publicação: a conclusão não chega a ela
    void fichaFechadaNoMeio()
    {
        DadosAnunciosRede::anuncioPronto(7, 2);
        QNetworkAccessManager rede;
        // On the heap so that the test can destroy it at a chosen moment. The network manager
        // stays on the stack and outlives it, so the publication can go on.
        auto *ficha = new AnuncioFicha(&rede);
        ficha->show();
        ficha->abrir(7, false);
        clicar(btn(ficha, QStringLiteral("Publicar")));
        // The wait cursor proves that the publication is under way when the form is destroyed.
        QVERIFY(QApplication::overrideCursor());
        delete ficha;
        // The override cursor belongs to the whole application, so closing the form must give it
        // back or it would stay on the other windows.
        QVERIFY(!QApplication::overrideCursor());
        SemCaixaAqui();
        // Closing the form does not cancel the work: the advert still reaches the server. The
        // pause that follows leaves time for a late callback, which would touch the deleted form.
        QVERIFY(esperar([&] { return m_fake->temAnuncio(7); }, 20000));
        QTest::qWait(100);
    }

    void reordenarEscolherCapa()
    {
        const QStringList ids = DadosAnunciosRede::anuncioPronto(7, 3);
        AnuncioFicha ficha(nullptr);
        ficha.show();
        ficha.abrir(7, false);
        auto *lista = ficha.findChild<QListWidget *>(QStringLiteral("fotos"));
        QCOMPARE(lista->count(), 3);
        QCOMPARE(lista->item(0)->text(), QStringLiteral("★ capa"));
        // Does through the model what dragging the third photo to the front does. The order 0, 1,
        // 2 becomes 2, 0, 1.
        QVERIFY(lista->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        // The new order may be saved after the move returns, so the database is polled until it
        // shows the moved photo first.
        QVERIFY(esperar([&] { return Anuncios::carregar(7).fotos.first().id == ids.at(2); }));
        QCOMPARE(Anuncios::carregar(7).fotos.at(1).id, ids.at(0));
        lista->setCurrentRow(2);
        // Sets both the current row and the selection, so the button has its photo whichever of
        // the two it goes by.
        lista->item(2)->setSelected(true);
        clicar(btn(&ficha, QStringLiteral("Usar como capa")));
        const Anuncios::Anuncio a = Anuncios::carregar(7);
        int capas = 0;
        for (const auto &f : a.fotos)
            capas += f.capa ? 1 : 0;
        // Choosing a cover must clear the earlier one. The next line shows that the new cover
        // keeps its third place and does not move to the front.
        QCOMPARE(capas, 1);
        QVERIFY(a.fotos.at(2).capa);
    }

    // Pôr fotos: as que entram, as pequenas e as que não entram, numa mensagem só
    void porFotosComRecusaEPequena()
    {
        DadosAnuncios::imovel(9, QStringLiteral("casa"));
        QTemporaryDir dir;
        const QString pequena = dir.filePath(QStringLiteral("pequena.png"));
        const QString grande = dir.filePath(QStringLiteral("grande.png"));
        const QString ruim = dir.filePath(QStringLiteral("ruim.jpg"));
        // 1279 is one pixel below the recommended 1280, so this file enters with a warning, while
        // the 1280 one enters without it.
        QVERIFY(DadosAnuncios::imagem(1279, 700).save(pequena));
        QVERIFY(DadosAnuncios::imagem(1280, 700).save(grande));
        QFile f(ruim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não é foto");
        // Closed by hand because f lives until the end of the test, and unwritten bytes could
        // still be in its buffer when the form reads the file.
        f.close();
        AnuncioFicha ficha(nullptr);
        ficha.show();
        ficha.abrir(9, false);
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        // o anúncio novo é salvo antes, sem perguntar nada
        ficha.porArquivos({pequena, ruim, grande});
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Fotos"));
        // The count includes the small photo, since it was accepted. Refused files come next, each
        // with its own reason, and do not stop the ones after them.
        QVERIFY2(lida.texto.startsWith(QStringLiteral("2 foto(s) entraram.\n\nNão entraram:\nruim.jpg: Não consegui abrir a "
                                                      "imagem (")),
                 qPrintable(lida.texto));
        // Checking the end of the text also proves that grande.png is not listed, because
        // pequena.png is the last entry.
        QVERIFY2(lida.texto.endsWith(QStringLiteral("\n\nEstas fotos entraram, mas são pequenas e ficam sem nitidez na página do "
                                                    "anúncio e no topo da vitrine (o bom é ter pelo menos 1280 pixels no lado "
                                                    "maior, como sai do celular):\npequena.png (1279 pixels)")),
                 qPrintable(lida.texto));
        QCOMPARE(ficha.findChild<QListWidget *>(QStringLiteral("fotos"))->count(), 2);
        // The form was opened for a property without an advert, so this row exists only because
        // adding photos saved it first.
        QVERIFY(Anuncios::carregar(9).existe);
        QVERIFY(ficha.findChild<QLabel *>(QStringLiteral("infoFotos"))->text().startsWith(QStringLiteral("2 de 20 fotos.")));
    }

    // "Conferir no site" cuja transação não confirma: avisa que não guardou, nunca "Conferido."
    void conferirQueNaoConfirma()
    {
        DadosAnuncios::imovel(1, QStringLiteral("casa"));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO anuncios (id_imovel, situacao, codigo) VALUES (1, 'publicado', 'VELHO')")));
        // Removes the prepared answers so that the list request returns just this one advert, with
        // a code different from the stored one.
        m_fake->api().limparRotas();
        m_fake->api().rota("GET", QStringLiteral("/v1/anuncios"), 200,
                           QJsonObject{{QStringLiteral("anuncios"), QJsonArray{QJsonObject{{QStringLiteral("id_local"), 1},
                                                                                           {QStringLiteral("codigo"), QStringLiteral("NOVO")}}}}});
        // Turned on before the screen opens, because the screen checks the site by itself on
        // opening and would otherwise store the new code before the click.
        QVERIFY(ConfirmacaoRecusada::ligar(QStringLiteral("anuncios")));
        AnunciosView v;
        v.show();
        // Waits for that first request so that the box answered below belongs to the click.
        QVERIFY(esperar([&] { return m_fake->api().pedidos().size() >= 1; })); // a conferência calada de quando abre
        CaixaLida lida;
        responderCaixa(QStringLiteral("OK"), &lida);
        clicar(btn(&v, QStringLiteral("Conferir no site")));
        QVERIFY(esperar([&] { return lida.apareceu; }));
        QCOMPARE(lida.titulo, QStringLiteral("Anúncios"));
        QVERIFY2(lida.texto.startsWith(QStringLiteral("Não foi possível guardar neste computador o que o site respondeu: ")),
                 qPrintable(lida.texto));
        QVERIFY(ConfirmacaoRecusada::desligar(QStringLiteral("anuncios")));
        // The old code is still there, so the refused commit left nothing half written.
        QCOMPARE(Anuncios::carregar(1).codigo, QStringLiteral("VELHO"));
    }

    // A caixa de "Pôr fotos..." só oferece os formatos que este computador lê (HEIC só onde há o leitor)
    void porFotosOfereceSoOQueLe()
    {
        DadosAnuncios::imovel(9, QStringLiteral("casa"));
        AnuncioFicha ficha(nullptr);
        ficha.show();
        ficha.abrir(9, false);
        QStringList filtros;
        // The filters are read while the dialog exists, and it is then rejected so that no file is
        // chosen and the click can return.
        quandoModal<QFileDialog>([&filtros](QFileDialog *d) {
            filtros = d->nameFilters();
            d->reject();
        });
        clicar(btn(&ficha, QStringLiteral("Pôr fotos...")));
        QVERIFY(esperar([&] { return !filtros.isEmpty(); }));
        // The whole list is compared, so an extra entry such as one for all files would fail here.
        QCOMPARE(filtros, QStringList{Anuncios::filtroDeFotos()});
        const bool leHeic = QImageReader::supportedImageFormats().contains("heic");
        QCOMPARE(filtros.join(QString()).contains(QStringLiteral("heic")), leHeic);
    }

    void vitrineDominioRecusado()
    {
        AnunciosView v;
        v.show();
        CaixaLida aviso;
        // This runs while the showcase dialog is open. The warning about the domain opens on top
        // of it, so its reply is armed inside, just before the click on Save.
        quandoModal(QStringLiteral("Vitrine da imobiliária"), [&](QWidget *w) {
            auto *dominio = w->findChild<QLineEdit *>(QStringLiteral("dominio"));
            auto *nome = w->findChild<QLineEdit *>(QStringLiteral("nome"));
            nome->setText(QStringLiteral("Imobiliária Sol"));
            dominio->setText(QStringLiteral("minha.tarvelo.com.br"));
            responderCaixa(QStringLiteral("OK"), &aviso);
            auto *caixa = w->findChild<QDialogButtonBox *>();
            caixa->button(QDialogButtonBox::Save)->click();
            // A refused domain must leave the dialog open with what was typed, so the user can
            // correct it.
            QVERIFY(w->isVisible());
            dominio->setText(QStringLiteral(" HTTPS://WWW.Sol.com.br/x "));
            caixa->button(QDialogButtonBox::Save)->click();
        });
        clicar(btn(&v, QStringLiteral("Vitrine...")));
        QCOMPARE(aviso.titulo, QStringLiteral("Domínio próprio"));
        QVERIFY(aviso.texto.startsWith(QStringLiteral("\"minha.tarvelo.com.br\" não parece um domínio (ex.: ")));
        // The click on the button returned only after the dialog closed, so the saved settings can
        // be read at once.
        QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_dominio")), QStringLiteral("sol.com.br"));
        QCOMPARE(Anuncios::vitrine().nome, QStringLiteral("Imobiliária Sol"));
        // sem vitrine no site ainda (sem slug): nada foi mandado
        QVERIFY(!m_fake->ordem().contains(QStringLiteral("PUT /v1/anuncios/config")));
    }

private:
    static void SemCaixaAqui()
    {
        // Watches for a box for 300 ms and fails if one appears. If one does, it is answered with
        // OK, so the run is not left waiting on it.
        CaixaLida nenhuma;
        responderCaixaSeAparecer(QStringLiteral("OK"), &nenhuma, 300);
        QVERIFY(!nenhuma.apareceu);
    }
};

// Builds the application object that widgets need, then runs the private slots. SemCaixaAqui and
// the other helpers are plain methods, so they are not run as tests.
QTEST_MAIN(TstAnunciosView)
#include "tst_anunciosview.moc"
