// A configuração da nota de um emissor: as linhas de cada tipo, as máscaras dos códigos, a validação que
// deixa o diálogo aberto, a pergunta da produção, o CEP, o arquivo que não é PFX e a senha errada.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "janela/VizinhosDaNota.h"
#include "BancoTeste.h"
#include "CertificadosTeste.h"
#include "Interacao.h"

#include "comum/nfse/OndrelNfse.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "comum/usuarios/OndrelUsuarios.h"
#include "usuarios/Usuarios.h"

namespace {

// Emitter id of the condominium that init() inserts. The INSERT there writes the 7 literally, so
// both must change together. Ids above zero are condominiums; 0, -1 and -15 are the other emitters
// used in these tests.
const int kGrupo = 7;
// The dialogs are awaited by their full title, which is this prefix plus the emitter's text in the
// combo, for example "Configurar a nota - Condomínio Aurora". A change in either half leaves the
// handler without a dialog to run on.
const QString kTitulo = QStringLiteral("Configurar a nota - ");

bool exec(const QString &sql) { return BancoTeste::exec(sql); }

// Os rótulos das linhas do formulário do diálogo, na ordem
QStringList rotulos(QWidget *dialogo)
{
    // Reads the label column row by row, so the result also fixes the order of the rows. A row
    // that spans both columns, or whose label is not a QLabel, adds nothing. Visibility is not
    // looked at: the Simples rows are listed even while the regime hides them.
    QStringList s;
    auto *form = dialogo->findChild<QFormLayout *>();
    for (int i = 0; i < form->rowCount(); ++i)
        if (QLayoutItem *item = form->itemAt(i, QFormLayout::LabelRole))
            if (auto *l = qobject_cast<QLabel *>(item->widget()))
                s << l->text();
    return s;
}

// Looks the button up by its standard role and not by its text, so a translated caption makes no
// difference.
QAbstractButton *salvar(QWidget *d) { return d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save); }
QAbstractButton *cancelarDialogo(QWidget *d) { return d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel); }

template <class T>
T *campo(QWidget *d, const char *nome)
{
    // T has to match the widget's class as well as its object name, since findChild filters by
    // both. The warning names the field that was not found, which is otherwise hard to tell from a
    // failure in the caller, because callers use the result directly.
    T *w = d->findChild<T *>(QString::fromLatin1(nome));
    if (!w)
        qWarning("sem o campo %s", nome);
    return w;
}

// Abre o diálogo do emissor, roda `passo` com ele aberto e espera o configurar terminar
void comDialogo(NfseView &tela, const std::function<void(QWidget *)> &passo)
{
    // The handler is registered before configurar() because that call returns only after the
    // dialog is closed; `passo` therefore has to end by saving or cancelling. The flag catches the
    // case where no dialog with the expected title appeared and the step was silently skipped.
    bool rodou = false;
    Interacao::quandoModal(kTitulo + QStringLiteral("Condomínio Aurora"), [&](QWidget *w) {
        rodou = true;
        passo(w);
    });
    tela.configurar();
    QVERIFY(rodou);
}

// Salvar com um valor inválido: a caixa com o texto, e o diálogo continua aberto
QString recusaAoSalvar(QWidget *d)
{
    // The reply to the box is registered before the click that raises it, and the wait keeps the
    // local `lida` alive until the box has been read. If the dialog closed instead of staying
    // open, the odd text returned makes the caller's comparison fail with a readable reason.
    Interacao::CaixaLida lida;
    Interacao::responderCaixa(QStringLiteral("OK"), &lida);
    Interacao::clicar(salvar(d));
    Interacao::esperar([&lida]() { return lida.apareceu; });
    return d->isVisible() ? lida.texto : QStringLiteral("(o diálogo fechou)");
}

} // namespace

// Each test builds an NfseView over a fresh database, picks an emitter, registers a handler for
// the modal dialog and then calls configurar() or testarCertificado(). The handler works the
// widgets while that call is still running and copies what it sees into locals of the test. The
// comparisons follow once the call has returned, against those locals and against what
// Nfse::config() reads back.
class TstNfseConfigDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The default locale belongs to the whole process, so it is set once, before the first
        // view exists, and the tests do not depend on the language of the machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    }

    void init()
    {
        // Runs before each data row and not just once per test function, so a row that saves a
        // configuration cannot influence the next one. The counts of zero in nfse_config rely on
        // this.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        QVERIFY(exec(QStringLiteral("INSERT INTO grupos (id, tipo, nome) VALUES (7, 'condominio', 'Condomínio Aurora')")));
        // This person is the rental emitter -15: owners are numbered as -10 minus the person's id,
        // so 5 gives -15. The 14-digit document makes it a legal entity, and the property linked
        // below makes it an owner.
        QVERIFY(exec(QStringLiteral("INSERT INTO pessoas (id, nome, cpf_cnpj, cep) VALUES (5, 'Locadora Sul Ltda', "
                                    "'11444777000161', '')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO imoveis (id, tipo, identificacao) VALUES (1, 'casa', 'Casa 1')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO imovel_proprietarios (id_imovel, id_pessoa) VALUES (1, 5)")));
    }
    // Qt Test calls this after failed rows too, so the database is released before init() opens
    // the next one.
    void cleanup() { m_banco.reset(); }

    // As linhas de cada tipo de emissor, na ordem, e os textos que mudam com ele
    void linhasPorTipo_data()
    {
        QTest::addColumn<int>("emissor");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("botaoCep");
        QTest::addColumn<QString>("intro");
        // The first six labels are shared by all the emitters. The `prestador` block is added for
        // ids of zero and below, and what follows it differs by type. The lists are compared
        // whole, so an added, missing or moved row fails the test.
        const QStringList comuns{"Ambiente:", "Certificado A1:", "Município (IBGE):", "Série da DPS:",
                                 "Próximo número (teste):", "Próximo número (produção):"};
        const QStringList prestador{"Inscrição municipal:", "Regime:", "Apuração no Simples:", "Tributos do Simples (%):",
                                    "Regime especial:"};
        QTest::newRow("condomínio") << kGrupo
                                    << comuns + QStringList{"Descrição da nota:", "Código de tributação:", "IBS/CBS — CST:"}
                                    << "Buscar pelo CEP do condomínio" << "Os dados da NFS-e deste condomínio.";
        QTest::newRow("administração") << 0
                                       << comuns + prestador
                                              + QStringList{"Alíquota do ISS (%):", "Descrição da nota:", "Código de tributação:",
                                                            "NBS (residencial):", "IBS/CBS — CST:"}
                                       << "Buscar pelo CEP do Meu Cadastro" << "Os dados da NFS-e da imobiliária";
        // Intermediation is the one type here without the "Descrição da nota:" row.
        QTest::newRow("intermediação") << -1
                                       << comuns + prestador
                                              + QStringList{"Alíquota do ISS (%):", "Código de tributação:",
                                                            "NBS (residencial):", "IBS/CBS — CST:"}
                                       << "Buscar pelo CEP do Meu Cadastro"
                                       << "A NFS-e da imobiliária pela taxa de INTERMEDIAÇÃO.";
        // The rental of an owner shows "ISS:" where the two agency emitters show "Alíquota do ISS
        // (%):".
        QTest::newRow("aluguel") << -15
                                 << comuns + prestador
                                        + QStringList{"ISS:", "Descrição da nota:", "Código de tributação:",
                                                      "NBS (residencial):", "IBS/CBS — CST:"}
                                 << "Buscar pelo CEP do proprietário"
                                 << "A NFS-e do aluguel em nome do proprietário pessoa jurídica";
    }
    void linhasPorTipo()
    {
        QFETCH(int, emissor);
        QFETCH(QStringList, linhas);
        QFETCH(QString, botaoCep);
        QFETCH(QString, intro);
        NfseView tela;
        QVERIFY(tela.escolherCondominio(emissor));
        // The title is built from the combo after the emitter has been chosen, so the same code
        // serves all four rows without repeating the names shown there.
        const QString titulo = kTitulo + tela.findChild<QComboBox *>(QStringLiteral("comboEmissor"))->currentText();
        QStringList lidas;
        QString cep;
        QString textoIntro;
        // The starting values matter for the condominium, which has no regime combo: the block
        // that sets the Simples flags is skipped, and the checks on them further down are skipped
        // by the same sign of the id.
        bool pisCofins = false, ibs = false, simplesVisivel = true, simplesDepois = false;
        QString nbs;
        Interacao::quandoModal(titulo, [&](QWidget *d) {
            lidas = rotulos(d);
            textoIntro = campo<QLabel>(d, "rotuloIntro")->text();
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text().startsWith(QStringLiteral("Buscar pelo CEP")))
                    cep = b->text();
            // A plain findChild is used because absence is a valid result here; going through
            // campo() would print a warning for emitters that rightly lack the box.
            pisCofins = d->findChild<QCheckBox *>(QStringLiteral("marcaPisCofins")) != nullptr;
            ibs = d->findChild<QCheckBox *>(QStringLiteral("marcaIbsCbs")) != nullptr;
            if (auto *regime = d->findChild<QComboBox *>(QStringLiteral("comboRegime"))) {
                // isVisibleTo(d) tells whether the widget would show if the dialog did, so the
                // answer reflects the hidden state set by the regime and not the state of the
                // window.
                simplesVisivel = campo<QComboBox>(d, "comboApuracao")->isVisibleTo(d);
                // The entry is picked by its stored value and not by its caption or position.
                // Value "3" has to reveal both the apuração combo and the tax percentage field.
                regime->setCurrentIndex(regime->findData(QStringLiteral("3")));
                simplesDepois = campo<QComboBox>(d, "comboApuracao")->isVisibleTo(d)
                                && campo<QLineEdit>(d, "campoTributosSimples")->isVisibleTo(d);
                // A caixa do IBS/CBS liga e desliga os três códigos
                auto *marca = campo<QCheckBox>(d, "marcaIbsCbs");
                // Going off and then on checks both directions, whatever state the box started in.
                marca->setChecked(false);
                const bool desligados = !campo<QLineEdit>(d, "campoIndicador")->isEnabled();
                marca->setChecked(true);
                QVERIFY(desligados && campo<QLineEdit>(d, "campoIndicador")->isEnabled());
                // Only the digits are set; displayText() then gives what the user sees, so
                // 110011100 has to appear as 1.1001.11.00.
                campo<QLineEdit>(d, "campoNbsRes")->setText(QStringLiteral("110011100"));
                nbs = campo<QLineEdit>(d, "campoNbsRes")->displayText();
            }
            Interacao::clicar(cancelarDialogo(d));
        });
        tela.configurar();
        QCOMPARE(lidas, linhas);
        QCOMPARE(cep, botaoCep);
        QVERIFY2(textoIntro.startsWith(intro), qPrintable(textoIntro));
        // The expected presence follows from the id. For 7 neither box exists, for 0 and -1 only
        // the IBS/CBS one does, and for -15 both do.
        QCOMPARE(pisCofins, emissor < -10);
        QCOMPARE(ibs, emissor <= 0);
        if (emissor <= 0) {
            QVERIFY(!simplesVisivel); // o regime padrão não é o Simples
            QVERIFY(simplesDepois);
            QCOMPARE(nbs, QStringLiteral("1.1001.11.00"));
        }
    }

    // Os códigos inválidos deixam o diálogo aberto com a mensagem; nada é gravado antes de valer
    void validacao_data()
    {
        // An empty `mensagem` means that the values are accepted and saved; otherwise it is the
        // exact text of the refusal. The NBS, IBS/CBS and indicator columns are ignored in the
        // condominium rows, whose dialog lacks those fields.
        QTest::addColumn<int>("emissor");
        QTest::addColumn<QString>("nbsRes");
        QTest::addColumn<QString>("nbsNres");
        QTest::addColumn<bool>("ibscbs");
        QTest::addColumn<QString>("indicador");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensagem");
        const QString nbs = QStringLiteral("O NBS tem 9 dígitos (ex.: 1.1001.11.00); o CST, 3; a classificação, 6; o "
                                           "indicador da operação, 6.");
        const QString codigo = QStringLiteral("O código de tributação tem 6 dígitos; o CST, 3; a classificação, 6.");
        QTest::newRow("condomínio, código de 5") << kGrupo << "" << "" << true << "" << "99050" << codigo;
        QTest::newRow("condomínio certo") << kGrupo << "" << "" << true << "" << "990501" << QString();
        QTest::newRow("NBS de 8") << 0 << "11001110" << "" << true << "020301" << "171201" << nbs;
        QTest::newRow("NBS não residencial de 5") << 0 << "110011100" << "11001" << true << "020301" << "171201" << nbs;
        QTest::newRow("indicador de 5") << 0 << "110011100" << "" << true << "02030" << "171201" << nbs;
        // The indicator is optional: empty passes, while the five digits of the row above are
        // refused. Only a partly filled code is an error.
        QTest::newRow("indicador vazio") << 0 << "110011100" << "" << true << "" << "171201" << QString();
        // With the box off, the two-digit indicator does not block saving, although the same field
        // with five digits is refused when the box is on.
        QTest::newRow("sem IBS/CBS, o resto não conta") << 0 << "110011100" << "" << false << "02" << "171201" << QString();
        // Switching IBS/CBS off does not switch off the check of the tax code: five digits are
        // still refused, and with the message about that code instead of the one about the NBS.
        QTest::newRow("imobiliária, código de 5") << 0 << "110011100" << "" << false << "" << "17120" << codigo;
    }
    void validacao()
    {
        QFETCH(int, emissor);
        QFETCH(QString, nbsRes);
        QFETCH(QString, nbsNres);
        QFETCH(bool, ibscbs);
        QFETCH(QString, indicador);
        QFETCH(QString, codigo);
        QFETCH(QString, mensagem);
        NfseView tela;
        QVERIFY(tela.escolherCondominio(emissor));
        const QString titulo = kTitulo + tela.findChild<QComboBox *>(QStringLiteral("comboEmissor"))->currentText();
        QString recusa;
        bool fechou = false;
        Interacao::CaixaLida aviso;
        Interacao::quandoModal(titulo, [&](QWidget *d) {
            campo<QLineEdit>(d, "campoCodigoTributacao")->setText(codigo);
            if (emissor <= 0) {
                campo<QLineEdit>(d, "campoNbsRes")->setText(nbsRes);
                campo<QLineEdit>(d, "campoNbsNres")->setText(nbsNres);
                campo<QCheckBox>(d, "marcaIbsCbs")->setChecked(ibscbs);
                // setText() also works on a disabled field, so the indicator "02" gets in even
                // when the line above has just switched the box off.
                campo<QLineEdit>(d, "campoIndicador")->setText(indicador);
            }
            if (mensagem.isEmpty()) {
                // Vale: fecha e grava (a caixa de gravação que falhou só aparece enquanto a gravação é provisória)
                Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &aviso, 1000);
                // The optional reply is registered first, so that an unexpected box during the
                // save is closed and recorded in `aviso` instead of holding the test.
                Interacao::clicar(salvar(d));
                fechou = !d->isVisible();
                return;
            }
            recusa = recusaAoSalvar(d);
            // After a refusal the dialog is still open, and configurar() would not return without
            // this click.
            Interacao::clicar(cancelarDialogo(d));
        });
        tela.configurar();
        if (!mensagem.isEmpty()) {
            QCOMPARE(recusa, mensagem);
            // The database starts without configuration rows, so zero shows that the refusal came
            // before any write, including a partial one.
            QCOMPARE(m_banco->contar(QStringLiteral("SELECT count(*) FROM nfse_config")), 0);
            return;
        }
        QVERIFY(fechou);
        // When all goes well no box appears and this wait runs its full 1.5 seconds. It has to
        // outlast the 1000 ms given to the reply, which still writes to the local `aviso` until
        // then.
        Interacao::esperar([&aviso]() { return aviso.apareceu; }, 1500); // além do prazo da resposta
        QVERIFY2(!aviso.apareceu, qPrintable(aviso.texto));
        QCOMPARE(Nfse::config(emissor).ctrib_nac, codigo);
        if (emissor <= 0) {
            QCOMPARE(Nfse::config(emissor).nbs_res, nbsRes);
            QCOMPARE(Nfse::config(emissor).cindop, ibscbs ? indicador : Nfse::config(emissor).cindop);
        }
    }

    // O que se grava: a série sem zeros à esquerda, o ISS com ponto, o NBS sem os pontos da máscara
    void valoresGravados()
    {
        NfseView tela;
        QVERIFY(tela.escolherCondominio(0));
        Interacao::CaixaLida aviso;
        Interacao::quandoModal(kTitulo + QStringLiteral("Imobiliária: taxa de administração"), [&](QWidget *d) {
            // The saved series is the number without its padding, so 007 must come back as 7. The
            // remaining inputs are also typed in a form that differs from the stored one: 2,5
            // becomes 2.5, and the NBS loses the dots that the field shows.
            Interacao::substituir(campo<QLineEdit>(d, "campoSerie"), QStringLiteral("007"));
            campo<QLineEdit>(d, "campoAliquotaIss")->setText(QStringLiteral("2,5"));
            campo<QLineEdit>(d, "campoNbsRes")->setText(QStringLiteral("110011100"));
            campo<QLineEdit>(d, "campoMunicipio")->setText(QStringLiteral("4205407"));
            auto *regime = campo<QComboBox>(d, "comboRegime");
            regime->setCurrentIndex(regime->findData(QStringLiteral("2"))); // MEI: o Simples escondido volta como estava
            Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &aviso, 1000);
            Interacao::clicar(salvar(d));
        });
        tela.configurar();
        Interacao::esperar([&aviso]() { return aviso.apareceu; }, 1500); // além do prazo da resposta
        QVERIFY2(!aviso.apareceu, qPrintable(aviso.texto));
        // The values are read back through Nfse::config(), so the test covers what was stored and
        // not what the widgets held.
        const Nfse::Config c = Nfse::config(0);
        QCOMPARE(c.serie, QStringLiteral("7"));
        QCOMPARE(c.aliquota_iss, QStringLiteral("2.5"));
        QCOMPARE(c.nbs_res, QStringLiteral("110011100"));
        QCOMPARE(c.cod_municipio, QStringLiteral("4205407"));
        QCOMPARE(c.op_simp_nac, QStringLiteral("2"));
        // With regime "2" the apuração field is hidden, and what is stored must equal the value of
        // a freshly built Config instead of an empty text.
        QCOMPARE(c.reg_ap_trib_sn, Nfse::Config().reg_ap_trib_sn);
    }

    // Passar para a produção pergunta; "No" deixa tudo como estava, sem gravar nem avisar
    void perguntaDaProducao()
    {
        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        Interacao::CaixaLida pergunta;
        Interacao::CaixaLida depois;
        Interacao::quandoModal(kTitulo + QStringLiteral("Condomínio Aurora"), [&](QWidget *d) {
            auto *ambiente = campo<QComboBox>(d, "comboAmbiente");
            // A new configuration starts in environment "2"; the question is raised by moving to
            // "1", so this starting point is part of the scenario.
            QCOMPARE(ambiente->currentData().toString(), QStringLiteral("2"));
            ambiente->setCurrentIndex(ambiente->findData(QStringLiteral("1")));
            campo<QLineEdit>(d, "campoMunicipio")->setText(QStringLiteral("4205407"));
            // A second modal opens on top of the first, so its handler is registered from inside
            // the first handler and before Save is clicked. It is written by hand, without the
            // ready-made reply, because the default button must be inspected and "No" pressed;
            // that is why `pergunta` is filled in here.
            Interacao::quandoModal(QStringLiteral("Produção"), [&](QWidget *w) {
                auto *caixa = qobject_cast<QMessageBox *>(w);
                pergunta.apareceu = true;
                pergunta.texto = caixa->text();
                // With "No" as the default button, pressing Enter by reflex does not move the
                // emitter to production.
                QCOMPARE(caixa->defaultButton(), caixa->button(QMessageBox::No));
                // Registered before "No" is pressed, so that any "OK" box that followed the answer
                // would be caught in `depois`.
                Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &depois, 1000);
                caixa->button(QMessageBox::No)->click();
            });
            Interacao::clicar(salvar(d));
        });
        tela.configurar();
        QVERIFY(pergunta.apareceu);
        QCOMPARE(pergunta.texto, QStringLiteral("No ambiente de PRODUÇÃO as notas valem de verdade (e vão para a prefeitura e "
                                                "a Receita).\n\nPassar para produção?"));
        Interacao::esperar([&depois]() { return depois.apareceu; }, 1500); // além do prazo da resposta
        QVERIFY2(!depois.apareceu, qPrintable(depois.texto));
        QCOMPARE(m_banco->contar(QStringLiteral("SELECT count(*) FROM nfse_config")), 0);
        // The municipality was changed in the same dialog and must be gone too: answering "No"
        // discards the whole edit, not just the change of environment.
        QCOMPARE(Nfse::config(kGrupo).cod_municipio, QString());
    }

    // O município clicado no meio guarda o que se digita (a máscara escrevia por cima e perdia dígitos); fora dos 7
    // dígitos o Salvar recusa com a caixa e o diálogo fica aberto, sem gravar nada
    void municipioGuardaODigitado_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<int>("clique"); // posição do cursor onde se clica; -1: o meio do campo
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("gravado"); // vazio: recusado
        QTest::newRow("vazio, clique no meio") << "" << -1 << "4205407" << "4205407" << "4205407";
        // The cursor goes between 4205 and 07, so typing 4 has to give 4205 + 4 + 07 = 4205407.
        // Overwriting instead of inserting would lose the 0 that follows.
        QTest::newRow("faltava um dígito no meio") << "420507" << 4 << "4" << "4205407" << "4205407";
        QTest::newRow("digitado com ponto e traço") << "" << -1 << "42.054-07" << "4205407" << "4205407";
        // Inserting the 9 at position 3 would make eight digits, so the keystroke is dropped and
        // the seven already there stay untouched.
        QTest::newRow("um oitavo dígito não entra") << "4205407" << 3 << "9" << "4205407" << "4205407";
        QTest::newRow("seis dígitos") << "" << -1 << "420540" << "420540" << "";
        // Nothing is typed here: the click lands after the sixth digit, and the incomplete code
        // must be refused exactly as it stands.
        QTest::newRow("faltava um, clique no fim do texto") << "420507" << 6 << "" << "420507" << "";
    }
    void municipioGuardaODigitado()
    {
        QFETCH(QString, antes);
        QFETCH(int, clique);
        QFETCH(QString, digitado);
        QFETCH(QString, mostrado);
        QFETCH(QString, gravado);
        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QString visto;
        QString recusa;
        bool fechou = false;
        comDialogo(tela, [&](QWidget *d) {
            auto *municipio = campo<QLineEdit>(d, "campoMunicipio");
            municipio->setText(antes);
            // The click needs real geometry. Until the window is exposed, the field's width and
            // cursor rectangle may not yet be those of the final layout.
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QPoint ponto(municipio->width() / 2, municipio->height() / 2);
            if (clique >= 0) {
                // The cursor is moved to the wanted position just to learn which pixel it falls
                // on, then sent back to 0. That way the comparison after the click proves that the
                // click itself placed the cursor.
                municipio->setCursorPosition(clique);
                ponto = municipio->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
                municipio->setCursorPosition(0);
            }
            QTest::mouseClick(municipio, Qt::LeftButton, {}, ponto);
            if (clique >= 0)
                QCOMPARE(municipio->cursorPosition(), clique);
            Interacao::digitar(municipio, digitado);
            visto = municipio->text();
            // An empty `gravado` doubles as the mark of a refused row, here and in the checks
            // after the dialog closes.
            if (gravado.isEmpty()) {
                recusa = recusaAoSalvar(d);
                Interacao::clicar(cancelarDialogo(d));
                return;
            }
            Interacao::clicar(salvar(d));
            fechou = !d->isVisible();
        });
        QCOMPARE(visto, mostrado);
        if (gravado.isEmpty()) {
            // The message states how many digits were typed. Both refused rows leave six in the
            // field, which is why one fixed text serves them; a row with another length would need
            // its own text.
            QCOMPARE(recusa, QStringLiteral("O código IBGE do município tem 7 dígitos (ex.: 4205407), e o digitado tem 6 "
                                            "dígitos. Confira o código ou busque pelo CEP."));
            QCOMPARE(m_banco->contar(QStringLiteral("SELECT count(*) FROM nfse_config")), 0);
            return;
        }
        QVERIFY(fechou);
        QCOMPARE(Nfse::config(kGrupo).cod_municipio, gravado);
    }

    // Os outros códigos do diálogo também guardam o que se digita no meio, e o NBS mostra os pontos enquanto se digita
    void codigosGuardamODigitado()
    {
        NfseView tela;
        QVERIFY(tela.escolherCondominio(0));
        QString nbs, cst, classificacao, serie;
        Interacao::CaixaLida aviso;
        Interacao::quandoModal(kTitulo + QStringLiteral("Imobiliária: taxa de administração"), [&](QWidget *d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // Clicks the centre of the field, types, and returns text() at once, before saving has
            // any chance to normalise it.
            const auto noMeio = [](QLineEdit *e, const QString &texto) {
                QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() / 2, e->height() / 2));
                Interacao::digitar(e, texto);
                return e->text();
            };
            nbs = noMeio(campo<QLineEdit>(d, "campoNbsRes"), QStringLiteral("110011100"));
            auto *marca = campo<QCheckBox>(d, "marcaIbsCbs");
            // The CST and classification fields accept typing only while this box is on, so it is
            // set before they are used.
            marca->setChecked(true);
            auto *campoCst = campo<QLineEdit>(d, "campoCst");
            // Emptied first so that the result is exactly what was typed, with no earlier digits
            // around it.
            campoCst->clear();
            cst = noMeio(campoCst, QStringLiteral("201"));
            auto *campoClasse = campo<QLineEdit>(d, "campoClassificacao");
            campoClasse->clear();
            classificacao = noMeio(campoClasse, QStringLiteral("200047"));
            auto *campoSerie = campo<QLineEdit>(d, "campoSerie");
            campoSerie->clear();
            serie = noMeio(campoSerie, QStringLiteral("12"));
            Interacao::responderCaixaSeAparecer(QStringLiteral("OK"), &aviso, 1000);
            Interacao::clicar(salvar(d));
        });
        tela.configurar();
        Interacao::esperar([&aviso]() { return aviso.apareceu; }, 1500); // além do prazo da resposta
        QVERIFY2(!aviso.apareceu, qPrintable(aviso.texto));
        // While editing, the field's own text carries the dots; the stored value checked further
        // down is the bare 110011100.
        QCOMPARE(nbs, QStringLiteral("1.1001.11.00"));
        QCOMPARE(cst, QStringLiteral("201"));
        QCOMPARE(classificacao, QStringLiteral("200047"));
        QCOMPARE(serie, QStringLiteral("12"));
        const Nfse::Config c = Nfse::config(0);
        QCOMPARE(c.nbs_res, QStringLiteral("110011100"));
        QCOMPARE(c.cst_servico, QStringLiteral("201"));
        QCOMPARE(c.cclass_servico, QStringLiteral("200047"));
        QCOMPARE(c.serie, QStringLiteral("12"));
    }

    // Quem só vê a nota fiscal não chega ao diálogo (também pela tela escondida das fichas)
    void soVerNaoConfigura()
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO usuarios (login, nome, senha_hash, administrador, ativo, permissoes) "
                                 "VALUES ('u', 'Usuária', ?, 0, 1, ?)"));
        q.addBindValue(OndrelUsuarios::hashDaSenha(QStringLiteral("s")));
        // Level 1 for "nfse" is the read-only permission: the user can open the screen and pick
        // the emitter, but configurar() must answer with a box.
        q.addBindValue(OndrelUsuarios::jsonDePermissoes({{QStringLiteral("nfse"), 1}}));
        QVERIFY(q.exec());
        QString erro;
        QVERIFY2(Usuarios::entrar(QStringLiteral("u"), QStringLiteral("s"), &erro), qPrintable(erro));
        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        Interacao::CaixaLida lida;
        Interacao::responderCaixa(QStringLiteral("OK"), &lida);
        tela.configurar();
        // The logout comes before the checks because a failed QVERIFY returns at once, and the
        // restricted user would then stay logged in for the tests that follow.
        Usuarios::sair();
        QVERIFY(lida.apareceu);
        QCOMPARE(lida.titulo, QStringLiteral("Nota fiscal"));
        QVERIFY2(lida.texto.contains(QStringLiteral("Nota fiscal")), qPrintable(lida.texto));
    }

    // O condomínio sem CEP diz ao lado do município; com CEP, a consulta que falha deixa o que foi digitado
    void cepDoCondominio()
    {
        NfseView tela;
        QVERIFY(tela.escolherCondominio(kGrupo));
        QString semCep;
        QString falhou;
        QString municipio;
        comDialogo(tela, [&](QWidget *d) {
            auto *botao = Interacao::botao(d, QStringLiteral("Buscar pelo CEP do condomínio"));
            // Without a CEP there is nothing to look up, so the label already holds its answer
            // when the click returns and is read without waiting.
            Interacao::clicar(botao);
            semCep = campo<QLabel>(d, "rotuloCep")->text();
            // The CEP is written straight to the database with the dialog open. The second click
            // gets past the missing-CEP message only if the address is read at each click and not
            // once on opening.
            QVERIFY(exec(QStringLiteral("UPDATE grupos SET cep = '88000000' WHERE id = 7")));
            campo<QLineEdit>(d, "campoMunicipio")->setText(QStringLiteral("4205407"));
            // This time the lookup is asynchronous: the label shows "Buscando..." until the reply
            // arrives, hence the wait for any other text.
            Interacao::clicar(botao);
            // O serviço dos testes não responde (127.0.0.1:9): a resposta vem vazia
            Interacao::esperar([d]() { return campo<QLabel>(d, "rotuloCep")->text() != QStringLiteral("Buscando..."); }, 15000);
            falhou = campo<QLabel>(d, "rotuloCep")->text();
            municipio = campo<QLineEdit>(d, "campoMunicipio")->text();
            Interacao::clicar(cancelarDialogo(d));
        });
        QCOMPARE(semCep, QStringLiteral("O condomínio está sem CEP no cadastro."));
        QCOMPARE(falhou, QStringLiteral("Não foi possível buscar o CEP agora; digite o código do município."));
        QCOMPARE(municipio, QStringLiteral("4205407"));
    }

    // O arquivo que não é PFX e a senha errada: a mensagem do núcleo, na caixa "Certificado"
    void certificadoQueNaoAbre_data()
    {
        QTest::addColumn<bool>("pfx");
        QTest::addColumn<QString>("senha");
        // The right password goes with the wrong file, and the next row pairs a valid file with
        // the wrong password, so each row has a single reason to fail.
        QTest::newRow("não é PFX") << false << CertificadosTeste::pki().senha;
        QTest::newRow("senha errada") << true << QStringLiteral("errada");
    }
    void certificadoQueNaoAbre()
    {
        QFETCH(bool, pfx);
        QFETCH(QString, senha);
        QVERIFY2(CertificadosTeste::pki().ok, qPrintable(CertificadosTeste::pki().erro));
        QTemporaryDir pasta;
        QString arquivo = CertificadosTeste::pki().a1Cnpj;
        if (!pfx) {
            arquivo = pasta.filePath(QStringLiteral("nota.pfx"));
            // The file is flushed and closed when `f` leaves this block, before anything tries to
            // open it as a certificate.
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("isto não é um certificado");
        }
        Nfse::Config c = Nfse::config(0);
        c.certificado_arquivo = arquivo;
        // testarCertificado() takes no path, so the file reaches it through the saved
        // configuration of emitter 0, stored before the view is built.
        QVERIFY(Nfse::salvarConfig(c));
        QString esperado;
        // The expected text comes from the core itself for the same file and password, so the test
        // checks that the screen passes the message on unchanged and does not tie itself to the
        // wording.
        QVERIFY(!OndrelNfse::abrirCertificado(arquivo, senha, &esperado));

        NfseView tela;
        QVERIFY(tela.escolherCondominio(0));
        QString rotulo;
        Interacao::CaixaLida lida;
        Interacao::quandoModal(QStringLiteral("Certificado da imobiliária"), [&](QWidget *w) {
            auto *d = qobject_cast<QInputDialog *>(w);
            rotulo = d->labelText();
            d->setTextValue(senha);
            // The reply to the result box is registered before accept(), since accepting the
            // password is what leads to that box.
            Interacao::responderCaixa(QStringLiteral("OK"), &lida);
            d->accept();
        });
        tela.testarCertificado();
        QVERIFY(lida.apareceu);
        QCOMPARE(rotulo, QStringLiteral("Senha do certificado (%1).\nEla não fica gravada: é pedida de novo ao reabrir esta tela.")
                             .arg(QFileInfo(arquivo).fileName()));
        QCOMPARE(lida.titulo, QStringLiteral("Certificado"));
        QCOMPARE(lida.texto, esperado);
        QCOMPARE(Interacao::botao(&tela, QStringLiteral("Testar o certificado"))->text(), QStringLiteral("Testar o certificado"));
    }

private:
    // Created in init() and released in cleanup(), so it is valid in every test body; the tests
    // use it to count rows.
    std::unique_ptr<BancoTeste> m_banco;
};

// The tests create widgets, so they need the application object that this macro sets up. The
// include below brings in the meta-object code, needed because the Q_OBJECT class is declared in a
// .cpp.
QTEST_MAIN(TstNfseConfigDialog)
#include "tst_nfseconfigdialog.moc"
