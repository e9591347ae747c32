// A tela "Nota fiscal" de verdade: os emissores, os meses, as colunas e os textos por tipo, as marcas, o
// resumo, a emissão contra a Sefin falsa (o resumo para conferir, a senha, o andamento e as contagens do
// fim), o 409 achado pela consulta, as cinco tentativas sem resposta e o cancelamento com o motivo.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "janela/VizinhosDaNota.h"
#include "BancoTeste.h"
#include "TextoNaTela.h"
#include "CertificadoDeTeste.h"
#include "CertificadosTeste.h"
#include "FakeSefin.h"
#include "NfseDeTeste.h"
#include "Interacao.h"

#include "comum/nfse/OndrelNfse.h"
#include "lancamentos/Lancamentos.h"
#include "nfse/Emissor.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

namespace {

// The condominium's id in grupos, which is also its code in the emitter combo; the other emitters
// use zero or negative codes, so a positive id cannot clash with them.
const int kGrupo = 7;

// The month comes from the clock, in the yyyy-MM form stored in competencia, because the screen
// opens on the current month and data with a fixed date would in time fall out of its five-month
// list.
QString mesAtual() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

bool exec(const QString &sql, const QVariantList &valores = {}) { return BancoTeste::exec(sql, valores); }

QVariant valor(const QString &sql, const QVariantList &valores = {}) { return BancoTeste::valor(sql, valores); }

// O condomínio do e-CNPJ de teste com `unidades` unidades, cada uma com quem paga e a cota de 450 no mês
// corrente; devolve os ids das cotas
QList<int> condominio(int unidades)
{
    const QList<int> cotas = NfseDeTeste::condominioComCotas(kGrupo, unidades, mesAtual());
    return cotas;
}

// O município e o certificado .pfx de teste na configuração do condomínio; falso enquanto não se grava
bool configurarCondominio()
{
    // Starts from the saved configuration so the other fields survive, then reads it back: a save
    // that returns true without keeping the certificate path still gives false. The emission tests
    // need this call, since without the municipality the screen stops at a warning.
    Nfse::Config c = Nfse::config(kGrupo);
    c.cod_municipio = QStringLiteral("4205407");
    c.certificado_arquivo = CertificadosTeste::pki().a1Cnpj;
    return Nfse::salvarConfig(c) && Nfse::config(kGrupo).certificado_arquivo == c.certificado_arquivo;
}

QTableView *tabelaDe(QWidget *tela) { return tela->findChild<QTableView *>(QStringLiteral("tabelaNotas")); }

int linhas(QTableView *t) { return t->model()->rowCount(); }

// Um papel da célula (vazio quando a célula não existe)
QVariant celula(QTableView *t, int linha, int coluna, int papel = Qt::DisplayRole)
{
    const QModelIndex i = t->model()->index(linha, coluna);
    return i.isValid() ? i.data(papel) : QVariant();
}

QString texto(QTableView *t, int linha, int coluna) { return celula(t, linha, coluna).toString(); }

// A cell with no brush yields the colour of a default QBrush, not an invalid colour. To check that
// paint is absent, test the QVariant from celula() instead.
QColor cor(QTableView *t, int linha, int coluna, int papel) { return qvariant_cast<QBrush>(celula(t, linha, coluna, papel)).color(); }

// A marca da linha (coluna 0) se marca: a célula existe e está habilitada
bool marcavel(QTableView *t, int linha)
{
    const QModelIndex i = t->model()->index(linha, 0);
    return i.isValid() && (t->model()->flags(i) & Qt::ItemIsEnabled);
}

bool marcada(QTableView *t, int linha) { return celula(t, linha, 0, Qt::CheckStateRole).toInt() == Qt::Checked; }

// Um clique na caixa da marca, como o usuário faz (a tabela precisa estar à vista)
void clicarNaMarca(QTableView *t, int linha)
{
    const QModelIndex i = t->model()->index(linha, 0);
    // Scrolling comes first because visualRect() describes where the cell is now; for a row out of
    // sight the click would land outside the viewport.
    t->scrollTo(i);
    QStyleOptionViewItem opcao;
    opcao.initFrom(t->viewport());
    opcao.rect = t->visualRect(i);
    // The style is asked where it draws the checkbox inside the cell. Without HasCheckIndicator it
    // has no reason to reserve room for one, and the centre of the returned rectangle might not
    // fall on the box.
    opcao.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect caixa = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, t);
    // The click goes to the viewport, since visualRect() uses its coordinates and it is the widget
    // that receives the mouse.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, caixa.center());
}

// Makes the cell current; the buttons for viewing and cancelling follow the row chosen here, not
// the marks in column 0.
void selecionar(QTableView *t, int linha, int coluna) { t->setCurrentIndex(t->model()->index(linha, coluna)); }

QString cabecalhos(QTableView *t)
{
    QStringList s;
    for (int c = 1; c < t->model()->columnCount(); ++c)
        s << t->model()->headerData(c, Qt::Horizontal).toString();
    return s.join(u'|');
}

// A senha no diálogo do certificado, quando ele aparecer, e depois a próxima caixa
void digitarSenhaQuandoPedir(const QString &titulo, const QString &senha, QString *rotulo = nullptr)
{
    // This registers the answer and returns; the lambda runs once the dialog with that title shows
    // up, so the call must come before the action that opens it. The password is copied into the
    // lambda, but rotulo is a plain pointer, so its target has to outlive the dialog.
    Interacao::quandoModal(titulo, [senha, rotulo](QWidget *w) {
        auto *d = qobject_cast<QInputDialog *>(w);
        QVERIFY(d);
        if (rotulo)
            *rotulo = d->labelText();
        QCOMPARE(d->textEchoMode(), QLineEdit::Password);
        d->setTextValue(senha);
        d->accept();
    });
}

} // namespace

// Exercises the screen with a test database per test and, where notes are sent, a fake Sefin. The
// usual order is database, data, configuration, fake server and then the NfseView; the view is
// declared after them and so is destroyed first, while what it reads from still exists. Dialogs
// that hold up a click are answered by handlers registered before it, and in a chain a handler
// registers the next one before closing its own dialog.
class TstNfseView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
        confiarNaRaizDeTeste();
        // Como a partida: o evento do cancelamento leva a versão do aplicativo
        OndrelNfse::Programa p;
        p.nome = QStringLiteral("tarvelo");
        p.versaoAplicativo = QStringLiteral("Tarvelo 0.0.24");
        OndrelNfse::configurar(p);
        // The emitter counts a second as 1 ms here, so waits measured in seconds cost the tests
        // almost nothing; cincoSemResposta() goes through five sends.
        Nfse::Emissor::definirMsPorSegundo(1);
        // If the test certificates could not be produced, failing in initTestCase() keeps Qt Test
        // from running the test functions and shows the cause once, instead of one obscure failure
        // per emission.
        QVERIFY2(CertificadosTeste::pki().ok, qPrintable(CertificadosTeste::pki().erro));
    }

    // Os emissores, os cinco meses com o atual escolhido, e as colunas, a nota do tipo, o resumo sem linhas e as
    // dicas por tipo de emissor
    void tiposDeEmissor_data()
    {
        QTest::addColumn<int>("emissor");
        QTest::addColumn<QString>("colunas");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("resumo");
        QTest::addColumn<QString>("dicaEmitir");
        // The expected colunas come from cabecalhos(), so the checkbox column is missing from
        // them. An empty tipo means that the label explaining the kind of note must be hidden, as
        // for a condominium.
        QTest::newRow("condomínio") << kGrupo << "Unidade|Quem paga|CPF/CNPJ|Cobranças|Valor|Situação" << QString()
                                    << "Nenhuma cobrança de condomínio neste mês. Gere o mês em <b>Lançamentos do mês</b>."
                                    << "Mostra um resumo para conferir e, depois, emite uma nota por unidade marcada";
        QTest::newRow("administração") << 0 << "Imóveis|Proprietário|CPF/CNPJ|Taxa por imóvel|Valor|Situação"
                                       << "<b>taxa de administração</b> (código 17.12.01"
                                       << "Nenhum repasse com taxa de administração feito neste mês (menu Repasses: marque o "
                                          "repasse como feito)."
                                       << "Mostra um resumo para conferir e, depois, emite uma nota por proprietário marcado";
        QTest::newRow("intermediação") << -1 << "Imóveis|Proprietário|CPF/CNPJ|Taxa por imóvel|Valor|Situação"
                                       << "<b>taxa de intermediação</b> (código 10.05.01"
                                       << "Nenhum repasse com taxa de administração feito neste mês (menu Repasses: marque o "
                                          "repasse como feito)."
                                       << "Mostra um resumo para conferir e, depois, emite uma nota por proprietário marcado";
        // -1000 is a marker for this row and not a real code; tiposDeEmissor() replaces it with
        // the owner's code before use.
        QTest::newRow("aluguel") << -1000 << "Imóveis|Inquilino|CPF/CNPJ|Aluguel por imóvel|Valor|Situação"
                                 << "A nota do <b>aluguel</b> em nome do <b>proprietário pessoa jurídica</b>"
                                 << "Nenhum aluguel dos imóveis deste proprietário recebido neste mês (Cobranças)."
                                 << "Mostra um resumo para conferir e, depois, emite uma nota por proprietário marcado";
    }
    void tiposDeEmissor()
    {
        QFETCH(int, emissor);
        QFETCH(QString, colunas);
        QFETCH(QString, tipo);
        QFETCH(QString, resumo);
        QFETCH(QString, dicaEmitir);
        BancoTeste b;
        QVERIFY(b.ok());
        QVERIFY(exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (?, 'condominio', 'Condomínio Aurora')"), {kGrupo}));
        // An inactive condominium (ativo = 0): it must not show up in the emitter list checked
        // below.
        QVERIFY(exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome, ativo) VALUES (9, 'condominio', 'Antigo', 0)")));
        // Um proprietário PJ (o aluguel no nome dele) e um pessoa física, que não emite
        QVERIFY(exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (5, 'Locadora Sul Ltda', '11.444.777/0001-61')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (6, 'João Dono', '52998224725')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'casa', 'Casa 1')")));
        // Both people own the same property, so what separates them is the document: the 14-digit
        // CNPJ of person 5 earns an entry in the combo, the CPF of person 6 does not.
        QVERIFY(exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 5), (1, 6)")));
        // The rent emitter's code is the owner's id negated, minus 10: person 5 gives -5 - 10 =
        // -15. The shift keeps these codes below -10, away from 0 and -1, which are the agency's
        // two kinds of note.
        if (emissor == -1000)
            emissor = -5 - 10;

        NfseView tela;
        auto *emissores = tela.findChild<QComboBox *>(QStringLiteral("comboEmissor"));
        QStringList textos;
        for (int i = 0; i < emissores->count(); ++i)
            textos << emissores->itemText(i) + u'=' + emissores->itemData(i).toString();
        QCOMPARE(textos, (QStringList{"Condomínio Aurora=7", "Imobiliária: taxa de administração=0",
                                      "Imobiliária: intermediação=-1", "Aluguel: Locadora Sul Ltda=-15"}));
        auto *meses = tela.findChild<QComboBox *>(QStringLiteral("comboMes"));
        QCOMPARE(meses->count(), 5);
        // Index 3 is the current month because the list runs from three months back to one month
        // ahead: -3, -2, -1, 0, +1. The two checks of itemData() below pin the ends.
        QCOMPARE(meses->currentIndex(), 3);
        QCOMPARE(tela.competencia(), mesAtual());
        QCOMPARE(meses->currentText(), Lancamentos::competenciaPorExtenso(mesAtual()));
        QCOMPARE(meses->itemData(0).toString(), QDate::currentDate().addMonths(-3).toString(QStringLiteral("yyyy-MM")));
        QCOMPARE(meses->itemData(4).toString(), QDate::currentDate().addMonths(1).toString(QStringLiteral("yyyy-MM")));

        QVERIFY(tela.escolherCondominio(emissor));
        QCOMPARE(tela.idGrupo(), emissor);
        QTableView *tabela = tabelaDe(&tela);
        QCOMPARE(cabecalhos(tabela), colunas);
        auto *rotuloTipo = tela.findChild<QLabel *>(QStringLiteral("rotuloTipo"));
        // The view was never shown in this test, so isVisible() would be false whatever the code
        // did; isVisibleTo() tells whether the label would appear if the view did.
        QCOMPARE(rotuloTipo->isVisibleTo(&tela), !tipo.isEmpty());
        if (!tipo.isEmpty())
            QVERIFY2(rotuloTipo->text().contains(tipo), qPrintable(rotuloTipo->text()));
        QVERIFY(tela.findChild<QLabel *>(QStringLiteral("rotuloAmbiente"))->text().contains(QStringLiteral("<b>TESTE</b>")));
        QCOMPARE(linhas(tabela), 0);
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("rotuloResumo"))->text(), resumo);
        QCOMPARE(Interacao::botao(&tela, QStringLiteral("Emitir as marcadas..."))->toolTip(), dicaEmitir);
        // The ranges read the code back: -15 is below -10 and means an owner, 0 and -1 mean the
        // agency, and a positive 7 means the condominium.
        QCOMPARE(tela.deQuem(), emissor < -10 ? QStringLiteral("do proprietário")
                                              : (emissor <= 0 ? QStringLiteral("da imobiliária") : QStringLiteral("do condomínio")));
        // Sem linhas: nada a marcar nem a emitir, ver e cancelar sem nota
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Configurar a nota..."))->isEnabled());
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Testar o certificado"))->isEnabled());
        // With no rows and nothing selected these four have no target. Configuring and testing the
        // certificate do not depend on rows, so they stay enabled.
        for (const char *t : {"Marcar todas", "Emitir as marcadas...", "Ver a nota", "Cancelar a nota..."})
            QVERIFY2(!Interacao::botao(&tela, QString::fromUtf8(t))->isEnabled(), t);
        QVERIFY(tela.podeSair());
    }

    // Uma unidade com a lista longa de cobranças e quem paga de nome longo, na tela de 1366 px: cada linha à vista
    // cresce até o seu texto (nada cortado com "…"), e a dica de cada célula traz o texto inteiro, as cobranças
    // uma por linha, como texto (um nome com marcação não vira formatação)
    void linhasCrescemAteOTexto()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(3);
        QCOMPARE(cotas.size(), 3);
        const QString nome = QStringLiteral("Maria Aparecida de Souza Albuquerque Cavalcanti e Herdeiros do Espólio de "
                                            "<b>Fulano</b> de Tal");
        // The name is long enough to wrap and carries literal tags, so it tests the row height and
        // the escaping of the tooltip together.
        QVERIFY(exec(QStringLiteral("UPDATE pessoas SET nome = ? WHERE id = (SELECT id_responsavel FROM cotas WHERE id = ?)"),
                     {nome, cotas.first()}));
        QStringList descricoes;
        for (int i = 1; i <= 8; ++i) {
            descricoes << QStringLiteral("Rateio da obra da fachada e do telhado do bloco B, parcela %1 de 12").arg(i);
            // Each charge copies its keys and due date from an entry the quota already has. LIMIT
            // 1 matters: from the second pass on the quota has several entries, and without it
            // each insert would add one copy per entry. The values run from 38.5 to 45.5.
            QVERIFY(exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, tipo, descricao, "
                                        "valor, vencimento, situacao) SELECT competencia, id_pessoa, id_imovel, id_cota, 'outros', "
                                        "?, ?, vencimento, 'aberto' FROM lancamentos WHERE id_cota = ? LIMIT 1"),
                         {descricoes.last(), 37.5 + i, cotas.first()}));
        }
        NfseView tela;
        // A widget of 1136 by 648 pixels, narrow enough for the long texts to need more than one
        // line.
        tela.resize(1366 - 230, 768 - 120);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *t = tabelaDe(&tela);
        QCOMPARE(linhas(t), 3);
        int longa = -1;
        // The row is found by its key in Qt::UserRole, the quota's id, so the test does not depend
        // on the order in which the units are listed.
        for (int r = 0; r < linhas(t); ++r)
            if (celula(t, r, 1, Qt::UserRole).toInt() == cotas.first())
                longa = r;
        QVERIFY(longa >= 0);
        // sizeHintForRow() is public in QAbstractItemView and protected in QTableView; calling it
        // through the base type reaches the same virtual function.
        auto *vista = static_cast<QAbstractItemView *>(t);
        auto cabem = [&] {
            for (int r = 0; r < linhas(t); ++r)
                if (t->rowHeight(r) < vista->sizeHintForRow(r))
                    return false;
            return true;
        };
        // Polled for up to five seconds, since the heights may be adjusted through the event loop
        // after the data is loaded.
        QVERIFY(QTest::qWaitFor(cabem, 5000));
        // Growing all rows equally would also satisfy cabem(), so the long row is compared with
        // another: row 1 if it happens to be the first, otherwise row 0.
        QVERIFY2(t->rowHeight(longa) > t->rowHeight(longa == 0 ? 1 : 0),
                 qPrintable(QStringLiteral("%1 × %2").arg(t->rowHeight(longa)).arg(t->rowHeight(longa == 0 ? 1 : 0))));
        // A largura de uma coluna mudou: as linhas medem de novo
        t->setColumnWidth(2, t->columnWidth(2) / 2);
        // Halving column 2 makes the long name need more lines; heights kept from the earlier
        // width would now be too small, and cabem() would stay false until the time ran out.
        QVERIFY(QTest::qWaitFor(cabem, 5000));

        const QStringList dica = TextoNaTela::lidoDaDica(celula(t, longa, 4, Qt::ToolTipRole).toString()).split(u'\n');
        QCOMPARE(dica.size(), 1 + descricoes.size());
        QVERIFY2(dica.first().startsWith(QStringLiteral("Cota")) || dica.first().contains(QStringLiteral("R$ 450,00")),
                 qPrintable(dica.first()));
        // Tooltip line i + 1 belongs to entry i of descricoes, whose value was inserted with a
        // counter starting at 1; hence 37.5 + i + 1, which gives 38,50 for the first.
        for (int i = 0; i < descricoes.size(); ++i)
            QCOMPARE(dica.at(i + 1), descricoes.at(i) + QStringLiteral(" R$ ") + QLocale().toString(37.5 + i + 1, 'f', 2));
        // A dica como o usuário a lê: o nome com marcação aparece como foi digitado
        QCOMPARE(TextoNaTela::lidoDaDica(celula(t, longa, 2, Qt::ToolTipRole).toString()), nome);
        QCOMPARE(TextoNaTela::lidoDaDica(celula(t, longa, 1, Qt::ToolTipRole).toString()), texto(t, longa, 1));
    }

    // As unidades na ordem das outras listas delas (a das cotas): Casa 2 antes de Casa 10, nem pelo texto nem
    // pela ordem em que foram cadastradas
    void unidadesNaOrdemDasListas()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // Shuffled so that both wrong orders give themselves away: by registration Casa 10 would
        // come first, and by text Casa 10, 11 and 12 would come before Casa 2.
        const QList<int> numeros{10, 2, 1, 11, 3, 12, 9, 4, 8, 5, 7, 6};
        const QList<int> cotas = condominio(int(numeros.size()));
        QCOMPARE(cotas.size(), numeros.size());
        for (int i = 0; i < cotas.size(); ++i)
            QVERIFY(exec(QStringLiteral("UPDATE imoveis SET identificacao = ? WHERE id = (SELECT id_imovel FROM cotas WHERE id = ?)"),
                         {QStringLiteral("Casa %1").arg(numeros.at(i)), cotas.at(i)}));
        NfseView tela;
        tela.resize(1366 - 230, 768 - 120);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *t = tabelaDe(&tela);
        QStringList lidas, esperadas;
        for (int r = 0; r < linhas(t); ++r)
            lidas << texto(t, r, 1);
        for (int n = 1; n <= numeros.size(); ++n)
            esperadas << QStringLiteral("Casa %1").arg(n);
        QCOMPARE(lidas, esperadas);
    }

    // O condomínio criado depois da tela é achado recarregando a lista; um código que não existe deixa o atual
    void escolherCondominio()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        NfseView tela;
        QCOMPARE(tela.idGrupo(), 0);
        // Inserted after the view has filled its combo, so choosing 12 can work only if the list
        // is read again.
        QVERIFY(exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (12, 'condominio', 'Novo')")));
        QVERIFY(tela.escolherCondominio(12));
        QCOMPARE(tela.idGrupo(), 12);
        // A code that is found nowhere returns false and the current choice stays at 12, so
        // callers must look at the return value before acting on the new emitter.
        QVERIFY(!tela.escolherCondominio(999));
        QCOMPARE(tela.idGrupo(), 12);
        tela.marcarLinha(12345, QStringLiteral("emitida"), QStringLiteral("nada")); // sem essa linha: nada muda
        QCOMPARE(linhas(tabelaDe(&tela)), 0);
    }

    // Sem o certificado na configuração, a emissão não chega a pedir senha; sem o município, nem pergunta
    void semMunicipioNaoPergunta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        // configurarCondominio() is not called, so the municipality is missing while there is
        // still a quota to mark. Without a marked row the emit button would be disabled and the
        // check would never be reached.
        condominio(1);
        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        QVERIFY(linhas(tabela) > 0);
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Marcar todas")));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Emitir as marcadas...")));
        QVERIFY(Interacao::esperar([&lida]() { return lida.apareceu; }));
        QCOMPARE(lida.texto, QStringLiteral("Falta o código IBGE do município em \"Configurar a nota\"."));
    }

    // Um mês emitido: as marcas, o resumo para conferir, a senha, o andamento e as contagens do fim
    void emiteOMes()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(2);
        QCOMPARE(cotas.size(), 2);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, mesAtual(), QStringLiteral("2")).isEmpty());
        QVERIFY(configurarCondominio());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        int n = 0;
        sefin.rota("POST", QStringLiteral("/nfse"), [&n](const FakeSefin::Pedido &) {
            // Each POST gets its own access key, chave(1) and then chave(2), so the two notes do
            // not share one.
            ++n;
            return FakeSefin::emitida(FakeSefin::chave(n), FakeSefin::nfseXml(FakeSefin::chave(n)));
        });

        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        QCOMPARE(linhas(tabela), 2);
        QCOMPARE(texto(tabela, 0, 1), QStringLiteral("Apto 101"));
        QCOMPARE(texto(tabela, 0, 3), QStringLiteral("529.982.247-25"));
        QCOMPARE(texto(tabela, 0, 5), QStringLiteral("R$ 450,00"));
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("A emitir"));
        // Two quotas of R$ 450,00 make the total of R$ 900,00; the issued part is counted
        // separately and is still zero.
        QCOMPARE(tela.findChild<QLabel *>(QStringLiteral("rotuloResumo"))->text(),
                 QStringLiteral("2 unidades, total R$ 900,00. Emitidas: <b>0</b> (R$ 0,00)."));
        auto *emitir = Interacao::botao(&tela, QStringLiteral("Emitir as marcadas..."));
        QVERIFY(!emitir->isEnabled());
        // A marca pelo clique, como o usuário: marca e desmarca
        tela.resize(1000, 600);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        // The button follows the marks: one click enables it, the second removes the mark and
        // disables it again, and the third leaves row 1 marked for the check of cotasMarcadas().
        clicarNaMarca(tabela, 1);
        QVERIFY(marcada(tabela, 1));
        QVERIFY(emitir->isEnabled());
        clicarNaMarca(tabela, 1);
        QVERIFY(!marcada(tabela, 1));
        QVERIFY(!emitir->isEnabled());
        clicarNaMarca(tabela, 1);
        QVERIFY(emitir->isEnabled());
        QCOMPARE(tela.cotasMarcadas(), QList<int>{cotas.at(1)});
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Marcar todas")));
        QCOMPARE(tela.cotasMarcadas(), cotas);

        // O resumo para conferir, depois a senha, depois o fim
        Interacao::CaixaLida conferir;
        Interacao::CaixaLida fim;
        QString rotuloSenha;
        // The handlers are nested because one dialog leads to the next. The password handler is
        // registered while the confirmation is still open; after the click on Yes the password
        // dialog takes over, and it would be too late.
        Interacao::quandoModal(QStringLiteral("Conferir antes de emitir"), [&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            conferir.apareceu = true;
            conferir.texto = caixa->text();
            // No is the default button, so a stray Enter at the confirmation does not send
            // anything.
            QCOMPARE(caixa->defaultButton(), caixa->button(QMessageBox::No));
            digitarSenhaQuandoPedir(QStringLiteral("Certificado do condomínio"), CertificadosTeste::pki().senha, &rotuloSenha);
            caixa->button(QMessageBox::Yes)->click();
        });
        Interacao::clicar(emitir);
        // No wait is needed: the click returns only after the confirmation has been answered, so
        // its text is already recorded.
        QVERIFY(conferir.apareceu);
        QCOMPARE(conferir.texto, QStringLiteral("Notas de: Condomínio Aurora\nMês: %1\nAmbiente: %2\n\n2 notas, total R$ "
                                                "900,00.\n\nEmitir agora?")
                                     .arg(tela.findChild<QComboBox *>(QStringLiteral("comboMes"))->currentText(),
                                          Nfse::nomeDoAmbiente(QStringLiteral("2"))));
        QVERIFY(rotuloSenha.startsWith(QStringLiteral("Senha do certificado (")));
        QVERIFY(rotuloSenha.endsWith(QStringLiteral(").\nEla não fica gravada: é pedida de novo ao reabrir esta tela.")));
        // Sending goes on after the click has returned, so the final box is registered now and
        // awaited for up to 60 seconds.
        Interacao::responderCaixa(QStringLiteral("OK"), &fim);
        QVERIFY(Interacao::esperar([&fim]() { return fim.apareceu; }, 60000));
        QCOMPARE(fim.titulo, QStringLiteral("Nota fiscal"));
        QCOMPARE(fim.texto, QStringLiteral("✅ 2 notas emitidas."));
        QCOMPARE(sefin.dps().size(), 2);
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("✅ Emitida"));
        QCOMPARE(cor(tabela, 0, 6, Qt::ForegroundRole), QColor(QStringLiteral("#2f9e44")));
        QVERIFY(!marcavel(tabela, 0));
        QCOMPARE(celula(tabela, 0, 0, Qt::ToolTipRole).toString(), QStringLiteral("Já emitida"));
        // A marca da nota emitida não se marca com o clique
        clicarNaMarca(tabela, 0);
        QVERIFY(!marcada(tabela, 0));
        QVERIFY(tela.cotasMarcadas().isEmpty());
        QVERIFY(tela.findChild<QLabel *>(QStringLiteral("rotuloResumo"))->text().contains(QStringLiteral("Emitidas: <b>2</b> (R$ 900,00)")));
        // A nota emitida: ver e cancelar; a senha não é pedida de novo
        selecionar(tabela, 0, 1);
        // Viewing and cancelling depend on the selected row having an issued note, while emitting
        // depends on marks, so the first two are enabled and the last is not.
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Ver a nota"))->isEnabled());
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Cancelar a nota..."))->isEnabled());
        QVERIFY(!emitir->isEnabled());
    }

    // Uma cobrança lançada depois da nota: a linha diz que difere, se marca, e a emissão manda só a diferença
    // (R$ 75,00) numa nota própria; a nota de antes continua listada, com o cancelamento
    void diferencaVaiNumaNotaPropria()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(2);
        QVERIFY(configurarCondominio());
        const QString antes = FakeSefin::chave(7);
        // Recreates an earlier emission of the quota's 450 as DPS number 1, with its key and
        // compressed XML, so that the row starts from an issued note and not from nothing.
        QVERIFY(exec(QStringLiteral("INSERT INTO nfse_notas (id, id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, n_dps, "
                                    "situacao, chave_acesso, nfse_xml_gz_b64, emitida_em) VALUES (900, ?, ?, 0, ?, '2', 450, '1', "
                                    "'emitida', ?, ?, '2026-01-02 10:00:00')"),
                     {kGrupo, cotas.at(0), mesAtual(), antes, FakeSefin::gzB64(FakeSefin::nfseXml(antes))}));
        Nfse::Config c = Nfse::config(kGrupo);
        // Number 1 is taken by the note just inserted, so the next DPS in the test environment
        // must be 2; the query after the emission expects 75:emitida:2.
        c.proximo_teste = 2;
        QVERIFY(Nfse::salvarConfig(c));
        // A taxa lançada depois da nota
        QVERIFY(exec(QStringLiteral("INSERT INTO lancamentos (competencia, id_pessoa, id_imovel, id_cota, tipo, descricao, valor, "
                                    "vencimento, situacao) SELECT competencia, id_pessoa, id_imovel, id_cota, 'multa', "
                                    "'Multa do salão', 75, vencimento, 'aberto' FROM lancamentos WHERE id_cota = ?"),
                     {cotas.at(0)}));
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse"), [](const FakeSefin::Pedido &) {
            return FakeSefin::emitida(FakeSefin::chave(8), FakeSefin::nfseXml(FakeSefin::chave(8)));
        });

        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        tela.resize(1000, 600);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QTableView *tabela = tabelaDe(&tela);
        QCOMPARE(linhas(tabela), 2);
        // The quota's 450 plus the fine of 75 entered after the note: this column shows the full
        // 525, while the situation shows what the notes do not cover, 525 - 450 = 75.
        QCOMPARE(texto(tabela, 0, 5), QStringLiteral("R$ 525,00"));
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("⚠ Difere da nota: falta R$ 75,00"));
        QCOMPARE(celula(tabela, 0, 6, Qt::ToolTipRole).toString(),
                 QStringLiteral("As notas emitidas somam R$ 450,00 e a linha, R$ 525,00: marque a linha para emitir a "
                                "diferença (R$ 75,00) numa nota própria."));
        QVERIFY(marcavel(tabela, 0));
        clicarNaMarca(tabela, 0);
        QVERIFY(marcada(tabela, 0));
        QCOMPARE(tela.cotasMarcadas(), QList<int>{cotas.at(0)});

        Interacao::CaixaLida conferir, fim;
        Interacao::quandoModal(QStringLiteral("Conferir antes de emitir"), [&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            conferir.apareceu = true;
            conferir.texto = caixa->text();
            digitarSenhaQuandoPedir(QStringLiteral("Certificado do condomínio"), CertificadosTeste::pki().senha);
            caixa->button(QMessageBox::Yes)->click();
        });
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Emitir as marcadas...")));
        QVERIFY(conferir.apareceu);
        // The confirmation counts what will be sent, 75, and not the value of the row, 525.
        QVERIFY2(conferir.texto.contains(QStringLiteral("1 nota, total R$ 75,00.")), qPrintable(conferir.texto));
        Interacao::responderCaixa(QStringLiteral("OK"), &fim);
        QVERIFY(Interacao::esperar([&fim]() { return fim.apareceu; }, 60000));
        QCOMPARE(sefin.dps().size(), 1);
        // Lists the quota's notes in id order as value, situation and number: the first is
        // untouched, and the difference is a second record, not a change to note 1.
        QCOMPARE(valor(QStringLiteral("SELECT group_concat(CAST(valor AS TEXT) || ':' || situacao || ':' || n_dps, ' ') FROM "
                                      "(SELECT * FROM nfse_notas WHERE id_cota = ? ORDER BY id)"),
                       {cotas.at(0)})
                     .toString(),
                 QStringLiteral("450:emitida:1 75:emitida:2"));
        QVERIFY2(valor(QStringLiteral("SELECT descricao FROM nfse_notas WHERE n_dps = '2'")).toString().contains(
                     QStringLiteral("Diferença da nota nº 1")),
                 qPrintable(valor(QStringLiteral("SELECT descricao FROM nfse_notas WHERE n_dps = '2'")).toString()));

        // Recarregada: a linha bate com as duas notas e não se marca; a nota de antes segue listada, cancelável
        QVERIFY(tela.escolherCondominio(kGrupo));
        tela.carregar();
        // Two units plus one extra row for note 1: the unit's row now stands for the newer note,
        // so the earlier one is listed after the units to remain within reach for cancelling.
        QCOMPARE(linhas(tabela), 3);
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("✅ Emitida"));
        QVERIFY(!marcavel(tabela, 0));
        QCOMPARE(texto(tabela, 2, 1), QStringLiteral("Apto 101"));
        QCOMPARE(texto(tabela, 2, 5), QStringLiteral("R$ 450,00"));
        QCOMPARE(texto(tabela, 2, 6), QStringLiteral("✅ Emitida (fora das linhas do mês)"));
        QVERIFY(!marcavel(tabela, 2));
        // The total counts the units, 525 + 450 = 975, and leaves out the extra row; the issued
        // sum counts the two notes, 450 + 75 = 525.
        QVERIFY(tela.findChild<QLabel *>(QStringLiteral("rotuloResumo"))->text().startsWith(
            QStringLiteral("2 unidades, total R$ 975,00. Emitidas: <b>2</b> (R$ 525,00).")));
        selecionar(tabela, 2, 1);
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Cancelar a nota..."))->isEnabled());
    }

    // A nota nº 1 (450) emitida, e a da diferença (nº 2, 75) cancelada ou recusada: a linha ainda difere das notas
    // que valem e se marca só pela diferença; tirada a multa, a linha bate com a nº 1 e não se marca (emitir de
    // novo a linha inteira cobraria os 450 duas vezes). A nº 1 segue listada, cancelável
    void diferencaQueNaoSaiu_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("comMulta");
        QTest::addColumn<QString>("naTela");
        QTest::addColumn<bool>("seMarca");
        QTest::newRow("cancelada") << "cancelada" << true << "⚠ Difere da nota: falta R$ 75,00" << true;
        QTest::newRow("recusada") << "rejeitada" << true << "⚠ Difere da nota: falta R$ 75,00" << true;
        // Without the fine the row is worth 450, exactly what note 1 covers, so nothing is left to
        // issue even though the latest note was cancelled.
        QTest::newRow("cancelada, sem a multa") << "cancelada" << false << "✅ Emitida" << false;
    }
    void diferencaQueNaoSaiu()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, comMulta);
        QFETCH(QString, naTela);
        QFETCH(bool, seMarca);
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        // Leaves two notes for the quota: number 1 issued for 450, and number 2 for 75 in the
        // situation given. comMulta says whether the fine behind the difference is still among the
        // month's charges.
        QVERIFY(NfseDeTeste::notaEDiferenca(kGrupo, cotas.at(0), mesAtual(), situacao, QStringLiteral("2"), comMulta));
        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        // One unit, two rows: row 0 stands for the unit and its latest note, row 1 for the issued
        // note 1, which can still be cancelled.
        QCOMPARE(linhas(tabela), 2);
        QCOMPARE(texto(tabela, 0, 6), naTela);
        QCOMPARE(marcavel(tabela, 0), seMarca);
        QCOMPARE(celula(tabela, 0, 0, Qt::ToolTipRole).toString(),
                 seMarca ? QStringLiteral("Marque para emitir a diferença (R$ 75,00) numa nota própria")
                         : QStringLiteral("Já emitida"));
        // For the refused note the tooltip must also carry the reason of the refusal, so that it
        // is not lost behind the text about the difference.
        if (situacao == QLatin1String("rejeitada"))
            QVERIFY2(celula(tabela, 0, 6, Qt::ToolTipRole).toString().contains(QStringLiteral("E0312 recusada")),
                     qPrintable(celula(tabela, 0, 6, Qt::ToolTipRole).toString()));
        QCOMPARE(texto(tabela, 1, 5), QStringLiteral("R$ 450,00"));
        QCOMPARE(texto(tabela, 1, 6), QStringLiteral("✅ Emitida (fora das linhas do mês)"));
        QVERIFY2(celula(tabela, 1, 6, Qt::ToolTipRole).toString().contains(
                     QStringLiteral("a linha dela mostra a nota que veio depois (a da diferença)")),
                 qPrintable(celula(tabela, 1, 6, Qt::ToolTipRole).toString()));
        selecionar(tabela, 1, 1);
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Cancelar a nota..."))->isEnabled());
        // Even through the mark-all button just one key results: the extra row of note 1 cannot be
        // marked and is skipped.
        if (seMarca) {
            Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Marcar todas")));
            QCOMPARE(tela.cotasMarcadas(), QList<int>{cotas.at(0)});
        }
    }

    // A nota emitida cuja linha saiu do mês (a cobrança tirada, o repasse desfeito) segue listada, para ver e
    // cancelar; de uma cota ou da taxa de administração de um proprietário
    void notaSemLinhaSegueListada_data()
    {
        QTest::addColumn<int>("emissor");
        QTest::addColumn<QString>("unidade");
        QTest::newRow("cota cancelada") << kGrupo << "Apto 101";
        // A fee note has no unit to show, so the number of the note takes its place in column 1.
        QTest::newRow("repasse desfeito") << 0 << "Nota nº 4";
    }
    void notaSemLinhaSegueListada()
    {
        QFETCH(int, emissor);
        QFETCH(QString, unidade);
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        // Cancelling the entries removes the row from the month. The check of
        // linhasDaCompetencia() below confirms it; otherwise the single row in the table could be
        // an ordinary one.
        QVERIFY(exec(QStringLiteral("UPDATE lancamentos SET situacao = 'cancelado'")));
        QVERIFY(exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj) VALUES (77, 'Dono Sul', '52998224725')")));
        const QString chave = FakeSefin::chave(4);
        // The same insert serves both cases: a positive emitter ties the note to the quota, while
        // emitter 0 stores id_cota 0 and leaves person 77 as the link to whom the note is for.
        QVERIFY(exec(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, n_dps, "
                                    "situacao, chave_acesso, nfse_xml_gz_b64, emitida_em) VALUES (?, ?, 77, ?, '2', 149.07, '4', "
                                    "'emitida', ?, ?, '2026-01-02 10:00:00')"),
                     {emissor, emissor > 0 ? cotas.at(0) : 0, mesAtual(), chave, FakeSefin::gzB64(FakeSefin::nfseXml(chave))}));
        QVERIFY(Nfse::linhasDaCompetencia(emissor, mesAtual(), QStringLiteral("2")).isEmpty());
        NfseView tela;
        QVERIFY(tela.escolherCondominio(emissor));
        QTableView *tabela = tabelaDe(&tela);
        QCOMPARE(linhas(tabela), 1);
        QCOMPARE(texto(tabela, 0, 1), unidade);
        QCOMPARE(texto(tabela, 0, 2), QStringLiteral("Dono Sul"));
        QCOMPARE(texto(tabela, 0, 5), QStringLiteral("R$ 149,07"));
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("✅ Emitida (fora das linhas do mês)"));
        QVERIFY(!marcavel(tabela, 0));
        selecionar(tabela, 0, 1);
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Ver a nota"))->isEnabled());
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Cancelar a nota..."))->isEnabled());
    }

    // 409 e a consulta que diz 404: a linha volta recusada, com o motivo, e o fim conta o problema
    void numeroUsadoAchadoPelaConsulta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        condominio(1);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, mesAtual(), QStringLiteral("2")).isEmpty());
        QVERIFY(configurarCondominio());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        // The send is refused as a number already used, and the lookup of that DPS then finds
        // nothing. With both answers there is no note to adopt, so the row ends as refused.
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::erro(409, QStringLiteral("E0014"), QStringLiteral("DPS já usada")));
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há")));

        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Marcar todas")));
        Interacao::CaixaLida fim;
        Interacao::quandoModal(QStringLiteral("Conferir antes de emitir"), [&](QWidget *w) {
            digitarSenhaQuandoPedir(QStringLiteral("Certificado do condomínio"), CertificadosTeste::pki().senha);
            static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
        });
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Emitir as marcadas...")));
        Interacao::responderCaixa(QStringLiteral("OK"), &fim);
        QVERIFY(Interacao::esperar([&fim]() { return fim.apareceu; }, 60000));
        QCOMPARE(fim.texto, QStringLiteral("0 notas emitidas; 1 com problema. Passe o mouse na situação de cada linha para ver o motivo."));
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("❌ Recusada"));
        QColor fundo(QStringLiteral("#d64545"));
        fundo.setAlpha(40);
        QCOMPARE(cor(tabela, 0, 6, Qt::BackgroundRole), fundo);
        const QString dica = celula(tabela, 0, 6, Qt::ToolTipRole).toString();
        QVERIFY2(dica.contains(QStringLiteral("O número da DPS já tinha sido usado")), qPrintable(dica));
        QVERIFY(marcavel(tabela, 0)); // recusada sem problema: marca-se de novo
    }

    // Cinco envios sem resposta: a linha fica "Sem resposta" e o fim conta o problema
    void cincoSemResposta()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        condominio(1);
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, mesAtual(), QStringLiteral("2")).isEmpty());
        QVERIFY(configurarCondominio());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        // The server answers 503 to each send and knows no DPS when asked, so no attempt can
        // settle the note.
        sefin.rota("POST", QStringLiteral("/nfse"), FakeSefin::erro(503, QStringLiteral("E999"), QStringLiteral("fora do ar")));
        sefin.rota("GET", QStringLiteral("/dps/{id}"), FakeSefin::erro(404, QStringLiteral("E404"), QStringLiteral("não há")));

        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Marcar todas")));
        Interacao::CaixaLida fim;
        Interacao::quandoModal(QStringLiteral("Conferir antes de emitir"), [&](QWidget *w) {
            digitarSenhaQuandoPedir(QStringLiteral("Certificado do condomínio"), CertificadosTeste::pki().senha);
            static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
        });
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Emitir as marcadas...")));
        // Durante a rodada: sair é recusado com o aviso, e nada mais se emite
        QVERIFY(!Interacao::botao(&tela, QStringLiteral("Emitir as marcadas..."))->isEnabled());
        // podeSair() opens the warning and waits for the answer before returning, so this box is
        // registered first, and its text can be compared right after the call.
        Interacao::CaixaLida sair;
        Interacao::responderCaixa(QStringLiteral("OK"), &sair);
        QVERIFY(!tela.podeSair());
        QCOMPARE(sair.texto, QStringLiteral("As notas ainda estão sendo enviadas à Sefin. Espere terminar antes de sair desta tela."));
        Interacao::responderCaixa(QStringLiteral("OK"), &fim);
        QVERIFY(Interacao::esperar([&fim]() { return fim.apareceu; }, 60000));
        QCOMPARE(fim.texto, QStringLiteral("0 notas emitidas; 1 com problema. Passe o mouse na situação de cada linha para ver o motivo."));
        // Five sends for a single note: the emitter gives up after the fifth, and the row stays at
        // Sem resposta instead of being shown as refused, because no final answer came.
        QCOMPARE(sefin.pedidos("POST", QStringLiteral("/nfse")).size(), 5);
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("⏳ Sem resposta"));
        QVERIFY(tela.podeSair());
    }

    // O cancelamento: quem, o motivo de 15 a 255 letras, e a resposta da Sefin
    // A Sefin aceita o cancelamento mas a gravação aqui falha: o aviso diz, a tela oferece gravar de novo e,
    // com o banco de volta, a nota fica cancelada sem um segundo pedido à Sefin
    void cancelamentoQueNaoSeGravaEhOferecidoDeNovo()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(configurarCondominio());
        const QString chave = FakeSefin::chave(4);
        QVERIFY(exec(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, valor, n_dps, situacao, "
                                    "chave_acesso, nfse_xml_gz_b64, emitida_em) VALUES (?, ?, ?, '2', 450, '1', 'emitida', ?, ?, "
                                    "'2026-01-02 10:00:00')"),
                     {kGrupo, cotas.at(0), mesAtual(), chave, FakeSefin::gzB64(FakeSefin::nfseXml(chave))}));
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(chave)));
        // The trigger aborts just the updates that set situacao to cancelada; other writes go
        // through, so the failure comes when the accepted cancellation is being recorded.
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER sem_cancelar BEFORE UPDATE OF situacao ON nfse_notas "
                                    "WHEN NEW.situacao = 'cancelada' BEGIN SELECT RAISE(ABORT, 'disco cheio'); END")));

        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        selecionar(tabela, 0, 1);
        QString aviso, pergunta;
        Interacao::CaixaLida gravado;
        // Five dialogs in a row: the reason, the password, the warning, the question and the final
        // notice. The next handler is registered before the current box is closed, because the
        // click that closes one is what leads to the following one.
        Interacao::quandoModal(QStringLiteral("Cancelar a nota"), [&](QWidget *w) {
            w->findChild<QPlainTextEdit *>(QStringLiteral("textoMotivo"))->setPlainText(QStringLiteral("Valor da cota lançado errado"));
            digitarSenhaQuandoPedir(QStringLiteral("Certificado do condomínio"), CertificadosTeste::pki().senha);
            Interacao::quandoModal(QStringLiteral("Cancelamento"), [&](QWidget *caixa) {
                aviso = static_cast<QMessageBox *>(caixa)->text();
                Interacao::quandoModal(QStringLiteral("Gravar o cancelamento"), [&](QWidget *q) {
                    pergunta = static_cast<QMessageBox *>(q)->text();
                    // The trigger goes away before Yes is clicked, so the second attempt to write
                    // succeeds; dropped later, the retry would fail like the first.
                    exec(QStringLiteral("DROP TRIGGER sem_cancelar"));
                    Interacao::responderCaixa(QStringLiteral("OK"), &gravado);
                    Interacao::clicar(Interacao::botao(q, QStringLiteral("Yes")));
                });
                Interacao::clicar(Interacao::botao(caixa, QStringLiteral("OK")));
            }, 30000);
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Cancelar a nota")));
        });
        Interacao::clicar(Interacao::botao(&tela, QStringLiteral("Cancelar a nota...")));
        QVERIFY(Interacao::esperar([&gravado]() { return gravado.apareceu; }, 30000));
        QVERIFY2(aviso.contains(QStringLiteral("Mas não foi possível gravar o cancelamento neste computador")), qPrintable(aviso));
        QVERIFY2(pergunta.contains(QStringLiteral("A Sefin já cancelou esta nota")), qPrintable(pergunta));
        QCOMPARE(gravado.texto, QStringLiteral("✅ O cancelamento está gravado."));
        // Still one event at the fake server: the retry writes the answer already received and
        // does not ask the Sefin to cancel again.
        QCOMPARE(sefin.eventos().size(), 1);
        QCOMPARE(valor(QStringLiteral("SELECT situacao FROM nfse_notas")).toString(), QStringLiteral("cancelada"));
        // The XML of the cancellation is stored too, not just the situation, so the server's
        // answer must have survived the failed write.
        QVERIFY(!valor(QStringLiteral("SELECT cancelamento_xml_gz_b64 FROM nfse_notas")).toString().isEmpty());
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("Cancelada"));
    }

    void cancelaANota()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        const QList<int> cotas = condominio(1);
        QVERIFY(configurarCondominio());
        const QString chave = FakeSefin::chave(3);
        QVERIFY(exec(QStringLiteral("INSERT INTO nfse_notas (id_grupo, id_cota, competencia, ambiente, valor, n_dps, situacao, "
                                    "chave_acesso, nfse_xml_gz_b64, emitida_em) VALUES (?, ?, ?, '2', 450, '1', 'emitida', ?, ?, "
                                    "'2026-01-02 10:00:00')"),
                     {kGrupo, cotas.at(0), mesAtual(), chave, FakeSefin::gzB64(FakeSefin::nfseXml(chave))}));
        QVERIFY(!Nfse::linhasDaCompetencia(kGrupo, mesAtual(), QStringLiteral("2")).isEmpty());
        FakeSefin sefin;
        QVERIFY2(sefin.ouvindo(), qPrintable(sefin.erro()));
        sefin.apontar();
        sefin.rota("POST", QStringLiteral("/nfse/{chave}/eventos"), FakeSefin::evento(FakeSefin::eventoXml(chave)));

        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QTableView *tabela = tabelaDe(&tela);
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("✅ Emitida"));
        selecionar(tabela, 0, 1);
        auto *cancelar = Interacao::botao(&tela, QStringLiteral("Cancelar a nota..."));
        QVERIFY(cancelar->isEnabled());

        QString aviso;
        QString motivos;
        // The initial values are the wrong ones, so if the handler never ran, the checks after it
        // would fail instead of passing by default.
        bool curto = true, longo = true, certo = false;
        Interacao::CaixaLida resposta;
        Interacao::quandoModal(QStringLiteral("Cancelar a nota"), [&](QWidget *w) {
            const auto labels = w->findChildren<QLabel *>();
            aviso = labels.value(0) ? labels.value(0)->text() : QString();
            auto *combo = w->findChild<QComboBox *>(QStringLiteral("comboMotivo"));
            for (int i = 0; i < combo->count(); ++i)
                motivos += combo->itemText(i) + u'=' + combo->itemData(i).toString() + u';';
            combo->setCurrentIndex(1);
            auto *texto = w->findChild<QPlainTextEdit *>(QStringLiteral("textoMotivo"));
            QAbstractButton *confirmar = Interacao::botao(w, QStringLiteral("Cancelar a nota"));
            // Eighteen characters, but 14 letters once the spaces around them are left out, one
            // short of the minimum of 15; counting the spaces would enable the button.
            texto->setPlainText(QStringLiteral("  ") + QString(14, u'a') + QStringLiteral("  "));
            curto = confirmar->isEnabled();
            // One letter above the maximum of 255; the text accepted after it has 28.
            texto->setPlainText(QString(256, u'b'));
            longo = confirmar->isEnabled();
            texto->setPlainText(QStringLiteral("Valor da cota lançado errado"));
            certo = confirmar->isEnabled();
            digitarSenhaQuandoPedir(QStringLiteral("Certificado do condomínio"), CertificadosTeste::pki().senha);
            Interacao::responderCaixa(QStringLiteral("OK"), &resposta);
            Interacao::clicar(confirmar);
        });
        Interacao::clicar(cancelar);
        QVERIFY(Interacao::esperar([&resposta]() { return resposta.apareceu; }, 30000));
        QCOMPARE(aviso, QStringLiteral("Cancelar a nota <b>da unidade Apto 101</b> (%1). O cancelamento vai para a Sefin e não "
                                       "tem volta.")
                            .arg(tela.findChild<QComboBox *>(QStringLiteral("comboMes"))->currentText()));
        QCOMPARE(motivos, QStringLiteral("Erro na emissão=1;Serviço não prestado=2;Outros=9;"));
        QVERIFY(!curto);
        QVERIFY(!longo);
        QVERIFY(certo);
        QCOMPARE(resposta.titulo, QStringLiteral("Cancelamento"));
        QVERIFY2(resposta.texto.startsWith(QStringLiteral("✅ ")), qPrintable(resposta.texto));
        QCOMPARE(sefin.eventos().size(), 1);
        QCOMPARE(texto(tabela, 0, 6), QStringLiteral("Cancelada"));
        // A cancelled note can still be viewed, but a second cancellation must not be offered.
        selecionar(tabela, 0, 1);
        QVERIFY(Interacao::botao(&tela, QStringLiteral("Ver a nota"))->isEnabled());
        QVERIFY(!Interacao::botao(&tela, QStringLiteral("Cancelar a nota..."))->isEnabled());
    }

    // Pelo nível em "nfse": quem só vê não configura, não testa nem emite; cancelar pede o nível de excluir
    void botoesPeloNivel_data()
    {
        QTest::addColumn<int>("nivel");
        QTest::addColumn<QString>("visiveis");
        QTest::newRow("ver") << 1 << "Ver a nota";
        // The expected text lists the buttons in the order findChildren() returns them, so
        // creating them in another order in the view can change it too.
        QTest::newRow("alterar") << 2 << "Configurar a nota...|Marcar todas|Testar o certificado|Ver a nota|Emitir as marcadas...";
        QTest::newRow("excluir") << 3
                                 << "Configurar a nota...|Marcar todas|Testar o certificado|Ver a nota|Cancelar a nota...|"
                                    "Emitir as marcadas...";
    }
    void botoesPeloNivel()
    {
        QFETCH(int, nivel);
        QFETCH(QString, visiveis);
        BancoTeste b;
        QVERIFY(b.ok());
        // The user is not an administrator, so what decides is the level given for nfse in
        // permissoes.
        QVERIFY(exec(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                    "VALUES ('u', 'Usuária', ?, 0, 1, ?)"),
                     {OndrelUsuarios::hashDaSenha(QStringLiteral("s")),
                      OndrelUsuarios::jsonDePermissoes({{QStringLiteral("nfse"), nivel}})}));
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        QStringList lidos;
        {
            // The view lives in its own block so that it is gone before the user logs out. It is
            // created after the login, so the level is known when its buttons are set up.
            NfseView tela;
            // The view is never shown, so isVisible() would be false for each button; isHidden()
            // reports the ones hidden explicitly.
            for (QPushButton *p : tela.findChildren<QPushButton *>())
                if (!p->isHidden())
                    lidos << p->text();
        }
        // Logging out comes before the comparison: QCOMPARE returns on failure, and the user would
        // stay logged in for the following tests.
        Usuarios::sair();
        QCOMPARE(lidos.join(u'|'), visiveis);
    }

    // O certificado aberto fica com a tela: da administração para a intermediação não se pede a senha de novo;
    // para um condomínio, o da imobiliária tem a chave apagada e a senha é pedida
    void certificadoGuardadoPorEmissor()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        condominio(1);
        QVERIFY(exec(QStringLiteral("INSERT INTO meu_cadastro (nome, tipo_pessoa, cpf_cnpj) VALUES ('Imobiliária Aurora', "
                                    "'PJ', '11222333000181')")));
        Nfse::Config c = Nfse::config(0);
        c.certificado_arquivo = CertificadosTeste::pki().a1Cnpj;
        // Both the agency and the condominium get a certificate file, so a password request that
        // does not come cannot be put down to missing configuration.
        QVERIFY(Nfse::salvarConfig(c) && configurarCondominio());
        NfseView tela;
        int pedidos = 0;
        QStringList caixas;
        QTimer responde;
        responde.setInterval(20);
        // certificado() blocks in its dialog, so a timer does the answering: timers keep firing
        // inside a dialog's event loop. Every 20 ms it looks for visible windows, types the
        // password into an input dialog and counts it, and closes a message box after noting its
        // text, so an unexpected error ends in a failed check and not in a hang.
        connect(&responde, &QTimer::timeout, this, [&pedidos, &caixas]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible())
                    continue;
                if (auto *d = qobject_cast<QInputDialog *>(w)) {
                    ++pedidos;
                    d->setTextValue(CertificadosTeste::pki().senha);
                    d->accept();
                } else if (auto *m = qobject_cast<QMessageBox *>(w)) {
                    caixas << m->text();
                    m->reject();
                }
            }
        });
        responde.start();
        QVERIFY(tela.escolherCondominio(0));
        // The shared_ptr held by the test keeps the object alive after the view lets go of it;
        // that is how the erased key can be inspected further down.
        const std::shared_ptr<NfseCore::Certificado> primeiro = tela.certificado();
        QVERIFY2(primeiro, qPrintable(caixas.join(u'\n')));
        QCOMPARE(pedidos, 1);
        QVERIFY(tela.escolherCondominio(-1));
        // Codes 0 and -1 are both the agency, so the same object comes back and the count of
        // requests stays at 1.
        QCOMPARE(tela.certificado(), primeiro);
        QCOMPARE(pedidos, 1);
        QVERIFY(tela.escolherCondominio(kGrupo));
        const std::shared_ptr<NfseCore::Certificado> doCondominio = tela.certificado();
        QVERIFY2(doCondominio, qPrintable(caixas.join(u'\n')));
        QCOMPARE(pedidos, 2);
        QVERIFY(doCondominio != primeiro);
        // Erasing acts on the object itself, not just on the view's pointer: whoever still holds
        // the agency's certificate after the change to a condominium finds an empty key.
        QVERIFY(primeiro->chavePem.empty());
        QVERIFY(!doCondominio->chavePem.empty());
        QVERIFY(caixas.isEmpty());
    }

    // Sem o arquivo do certificado na configuração, nada de senha: o aviso diz onde escolher
    void semCertificadoNaConfiguracao()
    {
        BancoTeste b;
        QVERIFY(b.ok());
        NfseView tela;
        QVERIFY(tela.escolherCondominio(0));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        // The call returns null after the warning, so callers must check the pointer before using
        // the certificate.
        QVERIFY(!tela.certificado());
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.texto, QStringLiteral("Escolha antes o certificado A1 da imobiliária em \"Configurar a nota\"."));
    }
};

// Creates the application object that widgets need and runs the private slots in the order
// declared. The moc output is included after it because the Q_OBJECT class is defined in a cpp and
// not in a header.
QTEST_MAIN(TstNfseView)
#include "tst_nfseview.moc"
