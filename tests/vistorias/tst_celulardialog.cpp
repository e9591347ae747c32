/*
 * Drives the phone dialog and the editor functions behind it against a relay that runs inside the
 * test process. Before each test a new database, relay and editor widget are made, with an
 * inspection holding one room and one item. The callbacks handed to the dialog only count calls or
 * store texts, and the tests compare those with the widgets, the local session and what the relay
 * holds. Requests are answered through the event loop, so results are awaited with QTRY macros or
 * Interacao::esperar. One test plays the phone with a separate Python process that reads the QR
 * code from the screen.
 */
#include "vistorias/CelularDialog.h"
#include "vistorias/VistoriaCampo.h"
#include "vistorias/Vistorias.h"

#include "AcessoTeste.h"
#include "BancoTeste.h"
#include "FakeVistoriaCampo.h"
#include "Interacao.h"

#include "comum/cofre/TokenNoCofre.h"
#include "usuarios/Usuarios.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace VistoriaDeTeste;

namespace {

const QString kToken = QStringLiteral("tok-celular-dialogo");
const char *const kPython = "/usr/bin/python3";

// O celular, escrito à parte com o AESGCM do python3-cryptography: lê o link do QR Code com o
// zbarimg, tira a chave do fragmento, abre o pacote e lança itens, um cômodo com id provisório,
// o cabeçalho e duas fotos (uma com a descrição antes do arquivo, outra depois).
const char *const kCelular = R"PY(
import base64, json, os, subprocess, sys, urllib.request
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

ROTULO = b"tarvelo-campo-v01"
qr, foto_a, foto_b, rodada = sys.argv[1:5]
link = subprocess.run(["zbarimg", "--raw", "-q", qr], capture_output=True, text=True, check=True).stdout.strip()
base, fragmento = link.split("#", 1)
chave = base64.urlsafe_b64decode(fragmento + "=" * (-len(fragmento) % 4))
assert len(chave) == 32, "a chave do link não tem 32 bytes"
origem, codigo = base.rsplit("/v/", 1)
aes = AESGCM(chave)
abrir = urllib.request.build_opener(urllib.request.ProxyHandler({})).open  # o servidor é local

env = abrir(origem + "/celular/" + codigo + "/pacote").read()
assert env[0] == 1
pacote = json.loads(aes.decrypt(env[1:13], env[13:], ROTULO + b"|pacote"))
sala = pacote["comodos"][0]
piso = sala["itens"][0]

def lancar(envio, dados, foto=False):
    envio = envio + "-" + rodada
    nonce = os.urandom(12)
    ad = ROTULO + b"|" + codigo.encode() + b"|" + envio.encode()
    corpo = b"\x01" + nonce + aes.encrypt(nonce, dados if foto else json.dumps(dados).encode(), ad)
    pedido = urllib.request.Request(origem + "/celular/" + codigo + "/lancamentos/" + envio, data=corpo, method="POST")
    if foto:
        pedido.add_header("X-Tipo", "foto")
    abrir(pedido).read()

lancar("i1", {"tipo": "item", "id_comodo": sala["id"], "id_item": piso["id"], "estado": "ruim",
              "observacao": "trincado perto da porta"})
lancar("c1", {"tipo": "comodo", "id_comodo": "cel-c1", "comodo_nome": "Varanda"})
lancar("i2", {"tipo": "item", "id_comodo": "cel-c1", "comodo_nome": "Varanda", "id_item": "cel-i1",
              "item_nome": "Guarda-corpo", "estado": "bom"})
lancar("v1", {"tipo": "vistoria", "leitura_agua": "00451", "chaves": "2 chaves e 1 controle"})
lancar("d1", {"tipo": "foto", "arquivo": "fa-" + rodada, "id_comodo": sala["id"]})
lancar("fa", open(foto_a, "rb").read(), foto=True)
lancar("fb", open(foto_b, "rb").read(), foto=True)
lancar("d2", {"tipo": "foto", "arquivo": "fb-" + rodada, "id_comodo": "cel-c1", "comodo_nome": "Varanda"})
print(json.dumps({"codigo": codigo, "sala": sala["id"], "estados": [e["codigo"] for e in pacote["estados"]]}))
)PY";

// Both tools have to be there: zbarimg on the PATH, and a Python that can import AESGCM. The
// import is really run, because the interpreter may exist without the cryptography package; a
// failed import ends with a nonzero exit code.
bool temFerramentas()
{
    QProcess p;
    p.start(QString::fromLatin1(kPython), {QStringLiteral("-c"),
                                          QStringLiteral("from cryptography.hazmat.primitives.ciphers.aead import AESGCM")});
    // waitForFinished comes before exitCode because the code means nothing while the process still
    // runs. If zbarimg is not found, the && stops there without waiting for Python.
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() && p.waitForFinished(30000)
           && p.exitCode() == 0;
}

// qobject_cast gives null for a null pointer and for a button of another class, so callers can
// compare the result with nullptr to ask whether a text is on a button now.
QPushButton *botao(QWidget *raiz, const QString &texto) { return qobject_cast<QPushButton *>(Interacao::botao(raiz, texto)); }

} // namespace

// "Vistoria pelo celular" e o lado do editor: a linha da situação, o botão, a busca; e o celular de
// verdade (python3-cryptography) lendo o QR Code da janela.
class TstCelularDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<BancoTeste> m_banco;
    std::unique_ptr<FakeVistoriaCampo> m_relay;
    std::unique_ptr<QWidget> m_editor;
    int m_idVistoria = 0;
    int m_sala = 0;
    int m_piso = 0;
    QStringList m_resultados;
    QStringList m_avisos;
    // The two counters show whether the code under test asked the editor to reload or to save its
    // header; no real editor does either here.
    int m_recargas = 0;
    int m_salvamentos = 0;

    // Builds the set of callbacks afresh on each call, around the m_editor of that moment. The
    // lambdas hold this, so they write into the fixture's counters and lists.
    EditorDoCelular editor()
    {
        EditorDoCelular e;
        e.janela = m_editor.get();
        e.salvarCabecalho = [this] { ++m_salvamentos; };
        e.recarregar = [this] { ++m_recargas; };
        e.mostrarSituacao = [] {};
        e.mostrarResultado = [this](const QString &html) { m_resultados << html; };
        e.mostrarAvisoNaSituacao = [this](const QString &html) { m_avisos << html; };
        const int id = m_idVistoria;
        // The inspection id is copied, while the callbacks are rebuilt by calling editor() when
        // the lambda runs. The nested call happens only on use, so building the struct does not
        // recurse.
        e.receber = [this, id](bool pedida) { CelularNoEditor::receber(id, pedida, editor()); };
        return e;
    }

    bool criarLink(CelularDialog &d)
    {
        Interacao::clicar(botao(&d, QStringLiteral("Criar o link do celular")));
        // Waits for both effects of the click, since the stored session and the drawn QR code need
        // not come at the same moment. A test that goes on after true can read the link and the
        // image.
        return Interacao::esperar([&] { return VistoriaCampo::sessaoDa(m_idVistoria).existe && rotuloDoQr(d); }, 10000);
    }

    // Compares against the raw label text, markup included, which is why callers can search for
    // pieces such as "<br>" or "<b>". Hidden labels count too, because findChildren does not look
    // at visibility.
    static bool temRotulo(CelularDialog &d, const QString &trecho)
    {
        for (QLabel *l : d.findChildren<QLabel *>())
            if (l->text().contains(trecho))
                return true;
        return false;
    }

    // The QR code is recognised as the first label that carries a pixmap, so null means that no
    // code is drawn. A second label with an image in the dialog could be taken for it.
    QLabel *rotuloDoQr(CelularDialog &d)
    {
        for (QLabel *l : d.findChildren<QLabel *>())
            if (!l->pixmap().isNull())
                return l;
        return nullptr;
    }

private slots:
    void init()
    {
        // The database comes first because its folder goes to TokenNoCofre::configurar and the
        // rows below are written to it. The relay has to be listening before usarComoApi makes it
        // the API the code talks to.
        m_banco = std::make_unique<BancoTeste>();
        QVERIFY(m_banco->ok());
        TokenNoCofre::configurar(QStringLiteral("tarvelo"), m_banco->pasta(), [] { return kToken; }, {});
        TokenNoCofre::esquecer();
        m_relay = std::make_unique<FakeVistoriaCampo>();
        QVERIFY(m_relay->ouvindo());
        m_relay->usarComoApi();
        m_editor = std::make_unique<QWidget>();
        m_idVistoria = novaVistoria(novoContrato(novoImovel(QStringLiteral("Apto 12"))));
        m_sala = novoComodo(m_idVistoria, QStringLiteral("Sala"), 1);
        m_piso = novoItem(m_sala, QStringLiteral("Piso"), 1, QStringLiteral("bom"));
        // Qt Test runs all test functions on one object, so what the last test counted would
        // otherwise leak into this one.
        m_resultados.clear();
        m_avisos.clear();
        m_recargas = m_salvamentos = 0;
    }

    void cleanup()
    {
        // A fetch still under way would come back to a relay and a database that are gone, so it
        // is left to finish first. A test may already have destroyed m_editor; resetting an empty
        // unique_ptr does nothing.
        QTRY_VERIFY(!VistoriaCampo::recebendo());
        Usuarios::sair();
        m_editor.reset();
        m_relay.reset();
        m_banco.reset();
    }

    void semLinkSoOferecerCriar()
    {
        CelularDialog d(m_editor.get(), m_idVistoria, editor());
        d.atualizar();
        // A child widget reports isVisible() as false while its window is hidden. Without show(),
        // the checks below for hidden buttons would pass whatever the dialog did.
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Vistoria pelo celular"));
        auto *dias = d.findChild<QSpinBox *>();
        QCOMPARE(dias->value(), 7);
        QCOMPARE(dias->minimum(), 1);
        QCOMPARE(dias->maximum(), 30);
        QCOMPARE(dias->suffix(), QStringLiteral(" dias"));
        QVERIFY(botao(&d, QStringLiteral("Criar o link do celular"))->isVisible());
        for (const char *t : {"Mandar pelo meu WhatsApp", "Copiar o link", "Mandar as mudanças", "Buscar agora", "Encerrar o celular"})
            QVERIFY2(!botao(&d, QString::fromUtf8(t))->isVisible(), t);
        QVERIFY(botao(&d, QStringLiteral("Fechar"))->isVisible());
        QVERIFY(rotuloDoQr(d) == nullptr);
    }

    void imagemDoQr()
    {
        // 50 bytes cabem na versão 4 (33 módulos) com correção média
        QCOMPARE(CelularDialog::imagemDoQr(QString(50, QLatin1Char('a'))).size(), QSize(246, 246));
        // Each module is 6 pixels wide and the white margin is 24 pixels, or 4 modules, on each
        // side. Version 4 therefore measures 33 * 6 + 48 = 246, and the first dark pixel is at
        // (24, 24), just past the white one at (23, 23).
        const QImage img = CelularDialog::imagemDoQr(QStringLiteral("x"));
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(img.pixelColor(23, 23), QColor(Qt::white));
        QCOMPARE(img.pixelColor(24, 24), QColor(Qt::black)); // o canto do padrão de posição
        // 4000 bytes are more than the largest QR code can hold, and the answer is then a null
        // image.
        QVERIFY(CelularDialog::imagemDoQr(QString(4000, QLatin1Char('a'))).isNull());
        QCOMPARE(CelularDialog::dataParaLer(QStringLiteral("nada")), QString());
        // The expected text is made with toLocalTime, so the test holds in any time zone. Three
        // hours behind UTC, noon reads "05/01/2027 às 09h00". A text that is no date gives an
        // empty string.
        const QDateTime utc(QDate(2027, 1, 5), QTime(12, 0), Qt::UTC);
        QCOMPARE(CelularDialog::dataParaLer(QStringLiteral("2027-01-05T12:00:00.000Z")),
                 utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'às' HH'h'mm")));
    }

    void criarMostraQrCopiaEWhatsApp()
    {
        QList<QUrl> abertos;
        // Swaps the function that opens links for one that records them, so no browser starts and
        // the test can look at the address. The earlier function is kept to be put back at the
        // end.
        const CelularDialog::Abridor antes = CelularDialog::trocarAbridor([&abertos](const QUrl &u) {
            abertos << u;
            return true;
        });
        CelularDialog d(m_editor.get(), m_idVistoria, editor());
        d.atualizar();
        d.show();
        QVERIFY(criarLink(d));
        QTRY_VERIFY(rotuloDoQr(d) != nullptr);
        QVERIFY(!botao(&d, QStringLiteral("Criar o link do celular"))->isVisible());
        for (const char *t : {"Mandar pelo meu WhatsApp", "Copiar o link", "Mandar as mudanças", "Buscar agora", "Encerrar o celular"})
            QVERIFY2(botao(&d, QString::fromUtf8(t))->isVisible(), t);
        const VistoriaCampo::Sessao s = VistoriaCampo::sessaoDa(m_idVistoria);
        const QImage qr = rotuloDoQr(d)->pixmap().toImage();
        QCOMPARE(qr.size(), CelularDialog::imagemDoQr(s.link()).size());
        // The width is modules * 6 + 48, and 48 is itself a multiple of 6, so a remainder would
        // mean that the picture was scaled on its way to the label. The smallest code has 21
        // modules, hence the lower limit of 174 pixels below.
        QCOMPARE(qr.width() % 6, 0);
        QVERIFY(qr.width() >= 21 * 6 + 48);
        // A situação: a validade e o que o servidor diz do celular
        QTRY_VERIFY(temRotulo(d, QStringLiteral("<br>O celular ainda não abriu o link.")));
        QVERIFY(temRotulo(d, QStringLiteral("Vale até <b>") + CelularDialog::dataParaLer(s.expira_em) + QStringLiteral("</b>.")));

        Interacao::clicar(botao(&d, QStringLiteral("Copiar o link")));
        QCOMPARE(QApplication::clipboard()->text(), s.link());
        QVERIFY(botao(&d, QStringLiteral("✅ Copiado")) != nullptr);
        // The button is looked up by its text, so finding "Copiar o link" again proves that the
        // confirmation has gone and the old label is back.
        QTRY_VERIFY_WITH_TIMEOUT(botao(&d, QStringLiteral("Copiar o link")) != nullptr, 4000);

        Interacao::clicar(botao(&d, QStringLiteral("Mandar pelo meu WhatsApp")));
        QCOMPARE(abertos.size(), 1);
        QCOMPARE(abertos.at(0).host(), QStringLiteral("wa.me"));
        // The link contains a "#", which has to travel percent-encoded: left bare, it would end
        // the query and cut the key off the message. FullyDecoded undoes the encoding before the
        // comparison.
        QCOMPARE(QUrlQuery(abertos.at(0)).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                 QStringLiteral("Vistoria do imóvel: abra no celular ") + s.link());
        // The recorder holds a reference to the local list abertos, so it must not stay installed
        // after this function ends.
        CelularDialog::trocarAbridor(antes);

        // A janela aberta de novo pelo editor, com link: salva o cabeçalho e manda o pacote outra vez, calada
        m_relay->api().limparPedidos();
        const int salvos = m_salvamentos;
        bool semCriar = false;
        // Registered before abrirJanela because the window is modal: the handler has to look at it
        // and close it from inside, and semCriar is read as soon as the call returns.
        Interacao::quandoModal(QStringLiteral("Vistoria pelo celular"), [&semCriar](QWidget *w) {
            semCriar = !Interacao::botao(w, QStringLiteral("Criar o link do celular"), true)
                       && Interacao::botao(w, QStringLiteral("Encerrar o celular"), true);
            Interacao::clicar(Interacao::botao(w, QStringLiteral("Fechar")));
        });
        CelularNoEditor::abrirJanela(m_idVistoria, editor());
        QVERIFY(semCriar);
        QCOMPARE(m_salvamentos, salvos + 1);
        // The request log was emptied before the window opened, so a PUT found here comes from
        // this opening and not from the creation of the link.
        QTRY_VERIFY(m_relay->chamadas().join('\n').contains(QStringLiteral("PUT /v1/vistorias/campo/") + s.codigo
                                                             + QStringLiteral("/pacote")));
        QVERIFY(VistoriaCampo::sessaoDa(m_idVistoria).existe); // fechar não muda nada no servidor
    }

    // O celular de verdade: QR Code pelo zbarimg, o AESGCM do python3-cryptography; a segunda
    // rodada com os mesmos lançamentos não muda nada
    void celularDeVerdade()
    {
        // Missing tools fail the test instead of skipping it, so the check against an independent
        // AESGCM cannot drop out unnoticed.
        QVERIFY2(temFerramentas(), "falta o zbarimg ou o /usr/bin/python3 com python3-cryptography (ferramentas/testar.sh instala)");
        CelularDialog d(m_editor.get(), m_idVistoria, editor());
        d.atualizar();
        d.show();
        QVERIFY(criarLink(d));
        QTRY_VERIFY(rotuloDoQr(d) != nullptr);
        QTemporaryDir dir;
        const QString qr = dir.filePath(QStringLiteral("qr.png"));
        // Saved as PNG, which is lossless, so zbarimg reads exactly the pixels that the dialog
        // shows.
        QVERIFY(rotuloDoQr(d)->pixmap().toImage().save(qr));
        const QString fotoA = dir.filePath(QStringLiteral("a.jpg"));
        const QString fotoB = dir.filePath(QStringLiteral("b.jpg"));
        // Two seeds are used so that the photos differ from each other.
        for (const auto &[caminho, semente] : {qMakePair(fotoA, 21), qMakePair(fotoB, 22)}) {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg(1280, 960, semente));
        }
        auto rodarCelular = [&](const QString &rodada) {
            QProcess py;
            // With -c, Python puts "-c" in sys.argv[0], so these four arguments arrive as
            // sys.argv[1:5] in the order in which the script unpacks them.
            py.start(QString::fromLatin1(kPython), {QStringLiteral("-c"), QString::fromUtf8(kCelular), qr, fotoA, fotoB, rodada});
            // O servidor falso roda neste processo: os eventos andam enquanto o celular fala
            const bool terminou = Interacao::esperar([&] { return py.state() == QProcess::NotRunning; }, 60000);
            const QByteArray erro = py.readAllStandardError();
            if (!terminou || py.exitCode() != 0)
                qWarning().noquote() << erro;
            // Any failure gives an empty object. The comparison of "codigo" after the first round
            // then fails, and the error output printed above tells why.
            return terminou && py.exitCode() == 0 ? QJsonDocument::fromJson(py.readAllStandardOutput()).object() : QJsonObject();
        };
        const QJsonObject visto = rodarCelular(QStringLiteral("1"));
        QCOMPARE(visto.value("codigo").toString(), VistoriaCampo::sessaoDa(m_idVistoria).codigo);
        QCOMPARE(visto.value("sala").toInt(), m_sala);
        // The script sends eight submissions: i1, c1, i2, v1, d1, fa, fb and d2. The two photo
        // files count apart from their descriptions.
        QCOMPARE(m_relay->lancamentos(visto.value("codigo").toString()).size(), 8);

        Interacao::clicar(botao(&d, QStringLiteral("Buscar agora")));
        QTRY_COMPARE_WITH_TIMEOUT(m_resultados.size(), 1, 20000);
        // The eight submissions shrink to what the user cares about: i1 and i2 are the two items,
        // each photo file and its description make one photo, c1 is the new room and v1 the
        // readings and keys.
        QCOMPARE(m_resultados.at(0), QStringLiteral("<b>📱 Chegaram do celular: 2 itens, 2 fotos, 1 cômodo novo, "
                                                    "leituras/chaves/observações.</b>"));
        QCOMPARE(m_salvamentos, 1);
        QCOMPARE(m_recargas, 1);

        // Flattens rooms, photo counts, items and header fields into lines of text, so that one
        // comparison covers the whole inspection and the same picture can be taken again after the
        // second round.
        auto retrato = [this] {
            QStringList linhas;
            for (const Vistorias::Comodo &c : Vistorias::comodos(m_idVistoria)) {
                linhas << c.nome + QStringLiteral(" fotos=")
                              + QString::number(Vistorias::fotosDoComodo(m_idVistoria, c.id).size());
                for (const Vistorias::Item &i : c.itens)
                    linhas << QStringLiteral("  ") + i.nome + QLatin1Char('=') + i.estado + QLatin1Char('|') + i.observacao;
            }
            const Vistorias::Vistoria v = Vistorias::carregar(m_idVistoria);
            linhas << v.leituraAgua + QLatin1Char('|') + v.chaves;
            return linhas;
        };
        const QStringList depoisDaPrimeira = retrato();
        // "Piso" started as "bom" and now holds what the phone sent. "Varanda" has its own item
        // and photo, so everything sent under the provisional id "cel-c1" reached the room that
        // was created for it.
        QCOMPARE(depoisDaPrimeira, (QStringList{QStringLiteral("Sala fotos=1"), QStringLiteral("  Piso=ruim|trincado perto da porta"),
                                                QStringLiteral("Varanda fotos=1"), QStringLiteral("  Guarda-corpo=bom|"),
                                                QStringLiteral("00451|2 chaves e 1 controle")}));
        // One photo was described before its file and the other after it. Once both are in their
        // rooms, no row may stay behind in this table.
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_campo_fotos")), 0);

        // O celular manda tudo de novo: nada muda, nenhuma foto ou cômodo a mais
        rodarCelular(QStringLiteral("2"));
        Interacao::clicar(botao(&d, QStringLiteral("Buscar agora")));
        QTRY_COMPARE_WITH_TIMEOUT(m_resultados.size(), 2, 20000);
        // The round number is part of each submission name, so these reach the relay as new ones
        // ("i1-2" after "i1-1"). Items and header are counted again although their values are
        // equal; photos and room are not, because they are already there.
        QCOMPARE(m_resultados.at(1), QStringLiteral("<b>📱 Chegaram do celular: 2 itens, leituras/chaves/observações.</b>"));
        QCOMPARE(retrato(), depoisDaPrimeira);
    }

    void mandarAsMudancas()
    {
        CelularDialog d(m_editor.get(), m_idVistoria, editor());
        d.atualizar();
        d.show();
        QVERIFY(criarLink(d));
        const QString codigo = VistoriaCampo::sessaoDa(m_idVistoria).codigo;
        // The relay is given the whole link, fragment included, before pacoteAberto is asked for
        // the package contents further down. The fragment is where the key travels.
        QVERIFY(m_relay->conhecerLink(VistoriaCampo::sessaoDa(m_idVistoria).link()));
        // The name is changed directly in the database after the link was created, so it can reach
        // the relay only if the package is built again when the changes are sent.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistoria_comodos SET nome = 'Sala de estar' WHERE id = ?"), {m_sala}));
        Interacao::CaixaLida caixa;
        Interacao::clicar(botao(&d, QStringLiteral("Mandar as mudanças")));
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        QTRY_VERIFY(caixa.apareceu);
        QCOMPARE(caixa.titulo, QStringLiteral("Celular"));
        QCOMPARE(caixa.texto, QStringLiteral("✅ Mandado. O celular vê a versão nova na próxima vez que abrir (ou recarregar) a página."));
        QCOMPARE(m_salvamentos, 1);
        QCOMPARE(m_relay->pacoteAberto(codigo).value("comodos").toArray().at(0).toObject().value("nome").toString(),
                 QStringLiteral("Sala de estar"));

        // O link venceu no servidor: o aviso diz, e a janela volta a oferecer criar
        m_relay->vencer(codigo);
        // Clears apareceu from the first box; otherwise the next QTRY_VERIFY would pass at once on
        // the old answer.
        caixa = {};
        Interacao::clicar(botao(&d, QStringLiteral("Mandar as mudanças")));
        Interacao::responderCaixa(QStringLiteral("OK"), &caixa);
        QTRY_VERIFY(caixa.apareceu);
        QCOMPARE(caixa.texto, QStringLiteral("Este link do celular não existe mais no servidor (venceu ou foi encerrado)."));
        QTRY_VERIFY(botao(&d, QStringLiteral("Criar o link do celular"))->isVisible());
        QVERIFY(!botao(&d, QStringLiteral("Encerrar o celular"))->isVisible());
    }

    // O banco veio de outro computador: a chave não abre, a janela só oferece encerrar
    void chaveQueNaoAbreSoEncerra()
    {
        bool criou = false;
        // criar reports through a callback, so the test waits for the flag before it touches the
        // stored row.
        VistoriaCampo::criar(m_idVistoria, 7, [&criou](bool ok, const QString &) { criou = ok; });
        QTRY_VERIFY(criou);
        // SQLite's substr counts from 1, so substr(chave, 5, 8) takes the eight characters after
        // the four of 'sb1:'. Prefix and beginning stay as they were while the rest is replaced,
        // and the stored key no longer opens.
        QVERIFY(BancoTeste::exec(QStringLiteral("UPDATE vistoria_campo SET chave = 'sb1:' || substr(chave, 5, 8) || "
                                                "'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'")));
        CelularDialog d(m_editor.get(), m_idVistoria, editor());
        d.atualizar();
        d.show();
        QVERIFY(rotuloDoQr(d) == nullptr);
        for (const char *t : {"Mandar pelo meu WhatsApp", "Copiar o link", "Mandar as mudanças", "Buscar agora", "Criar o link do celular"})
            QVERIFY2(!botao(&d, QString::fromUtf8(t))->isVisible(), t);
        QVERIFY(botao(&d, QStringLiteral("Encerrar o celular"))->isVisible());
        QVERIFY(temRotulo(d, QStringLiteral("não abre neste computador")));
    }

    void encerrarComBuscaQueFalha()
    {
        CelularDialog d(m_editor.get(), m_idVistoria, editor());
        d.atualizar();
        d.show();
        QVERIFY(criarLink(d));
        const QString codigo = VistoriaCampo::sessaoDa(m_idVistoria).codigo;

        // A busca antes de encerrar falha: pergunta, e "No" deixa o link aberto
        m_relay->falhar("GET", "/v1/vistorias/campo/{c}/lancamentos", 500, QJsonObject{{"erro", "interno"}});
        Interacao::CaixaLida pergunta;
        // The first confirmation opens during the click, so its answer has to be ready beforehand.
        // The question about the failed fetch comes only after the relay replies, so its answer
        // can be set up after the click.
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Encerrar o celular")));
        Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
        QTRY_VERIFY_WITH_TIMEOUT(pergunta.apareceu, 10000);
        QCOMPARE(pergunta.titulo, QStringLiteral("Celular"));
        QCOMPARE(pergunta.texto, QStringLiteral("O servidor respondeu 500 (interno).\n\nEncerrar mesmo assim? O que não chegou se perde."));
        QVERIFY(VistoriaCampo::sessaoDa(m_idVistoria).existe);
        QVERIFY(m_relay->existe(codigo));
        // The header was saved once for this attempt, even though the fetch then failed and the
        // link stayed open.
        QCOMPARE(m_salvamentos, 1);

        // Sem falha: encerra, diz o que veio, e a janela volta a oferecer criar
        Interacao::CaixaLida aviso;
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(&d, QStringLiteral("Encerrar o celular")));
        Interacao::responderCaixa(QStringLiteral("OK"), &aviso);
        QTRY_VERIFY_WITH_TIMEOUT(aviso.apareceu, 10000);
        // A single box carries both results, that of the last fetch and that of closing the link.
        QCOMPARE(aviso.texto, QStringLiteral("Nada novo do celular.\n\n✅ O link do celular foi encerrado."));
        QTRY_VERIFY(!VistoriaCampo::sessaoDa(m_idVistoria).existe);
        QVERIFY(!m_relay->existe(codigo));
        QTRY_VERIFY(botao(&d, QStringLiteral("Criar o link do celular"))->isVisible());
    }

    // A janela do celular fechada enquanto "Encerrar o celular" ainda busca: a busca que falha não encerra o
    // link sem a resposta de alguém; pergunta o editor, e sem editor nenhum o link fica aberto
    void fecharAJanelaDuranteOEncerramento_data()
    {
        // Qt Test runs the function once per row, with init and cleanup around each, so the row
        // that destroys the editor does not affect the other.
        QTest::addColumn<bool>("semEditor");
        QTest::newRow("o editor pergunta") << false;
        QTest::newRow("sem editor, fica aberto") << true;
    }
    void fecharAJanelaDuranteOEncerramento()
    {
        QFETCH(bool, semEditor);
        // Created on the heap because the test destroys it halfway through, either by itself or
        // through its parent m_editor.
        auto *d = new CelularDialog(m_editor.get(), m_idVistoria, editor());
        d->atualizar();
        d->show();
        QVERIFY(criarLink(*d));
        const QString codigo = VistoriaCampo::sessaoDa(m_idVistoria).codigo;
        m_relay->falhar("GET", "/v1/vistorias/campo/{c}/lancamentos", 500, QJsonObject{{"erro", "interno"}});
        // Holds the reply back for 600 ms, so that the window can be destroyed while the fetch is
        // still running. The wait for recebendo() below makes sure that it has begun.
        m_relay->api().atrasar(600);
        Interacao::responderCaixa(QStringLiteral("Yes"));
        Interacao::clicar(botao(d, QStringLiteral("Encerrar o celular")));
        QTRY_VERIFY_WITH_TIMEOUT(VistoriaCampo::recebendo(), 5000);
        QPointer<CelularDialog> janela(d);
        Interacao::CaixaLida pergunta;
        if (semEditor) {
            m_editor.reset(); // leva a janela junto
            QVERIFY(janela.isNull());
            // Answers "Yes" on purpose: if a box did appear with no editor left, the link would be
            // closed and the checks at the end would catch it.
            Interacao::responderCaixaSeAparecer(QStringLiteral("Yes"), &pergunta, 3000);
        } else {
            delete d;
            // The dialog is gone but the editor lives on, so the question has to come from there.
            // "No" keeps the link open.
            Interacao::responderCaixa(QStringLiteral("No"), &pergunta);
            QTRY_VERIFY_WITH_TIMEOUT(pergunta.apareceu, 10000);
            QCOMPARE(pergunta.titulo, QStringLiteral("Celular"));
            QCOMPARE(pergunta.texto,
                     QStringLiteral("O servidor respondeu 500 (interno).\n\nEncerrar mesmo assim? O que não chegou se perde."));
        }
        QTRY_VERIFY(!VistoriaCampo::recebendo());
        // Leaves time for a late box or a late DELETE to show up, since the checks below are about
        // things that must not happen.
        QTest::qWait(800);
        QCOMPARE(pergunta.apareceu, !semEditor);
        QVERIFY(VistoriaCampo::sessaoDa(m_idVistoria).existe);
        QVERIFY(m_relay->existe(codigo));
        QVERIFY(!m_relay->chamadas().join('\n').contains(QStringLiteral("DELETE /v1/vistorias/campo/") + codigo));
    }

    // A busca de cada minuto não interrompe: o erro vai, em amarelo, para a linha da situação
    void buscaDoEditor()
    {
        bool criou = false;
        VistoriaCampo::criar(m_idVistoria, 7, [&criou](bool ok, const QString &) { criou = ok; });
        QTRY_VERIFY(criou);
        m_relay->falhar("GET", "/v1/vistorias/campo/{c}/lancamentos", 503);
        // false marks a fetch that the user did not ask for: its error goes to the situation line
        // and no result is shown. With true, further down, even an empty fetch gets an answer.
        CelularNoEditor::receber(m_idVistoria, false, editor());
        QTRY_COMPARE(m_avisos.size(), 1);
        QVERIFY2(m_avisos.at(0).startsWith(QStringLiteral("<span style='color:#b08900'>📱 O servidor respondeu 503")),
                 qPrintable(m_avisos.at(0)));
        QVERIFY(m_resultados.isEmpty());
        // Nada novo na busca de cada minuto: nada muda na tela
        CelularNoEditor::receber(m_idVistoria, false, editor());
        QTRY_VERIFY(!VistoriaCampo::recebendo());
        // Gives callbacks still queued after the fetch a moment to run, so the empty list is not
        // merely read too early.
        QTest::qWait(50);
        QVERIFY(m_resultados.isEmpty());
        QCOMPARE(m_recargas, 0);
        // Pedida pelo usuário, diz que não há nada
        CelularNoEditor::receber(m_idVistoria, true, editor());
        QTRY_COMPARE(m_resultados.size(), 1);
        QCOMPARE(m_resultados.at(0), QStringLiteral("<b>📱 Nada novo do celular.</b>"));
        // O editor fechado no meio: a resposta não mexe em nada
        m_relay->api().atrasar(200);
        CelularNoEditor::receber(m_idVistoria, true, editor());
        // The callbacks were built while the editor existed and the reply is still delayed, so it
        // arrives after the widget is gone. The count staying at 1 shows that no result was
        // delivered.
        m_editor.reset();
        QTRY_VERIFY(!VistoriaCampo::recebendo());
        QCOMPARE(m_resultados.size(), 1);
    }

    void situacaoEBotaoDoEditor()
    {
        QLabel situacao;
        QPushButton celular(QStringLiteral("📱 Fazer pelo celular..."));
        // Level 1 in "contratos" leaves the button disabled and level 2 enables it, while true as
        // the last argument disables it even at level 2. An open link, created below, outweighs
        // both limits.
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("contratos"), 1));
        CelularNoEditor::mostrarSituacao(m_idVistoria, &situacao, &celular, false);
        QVERIFY(!celular.isEnabled());
        QVERIFY(situacao.text().isEmpty());
        Usuarios::sair();
        // User 'u' is removed after each login so that the next entrarComNivel starts without that
        // row.
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE login = 'u'")));
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("contratos"), 2));
        CelularNoEditor::mostrarSituacao(m_idVistoria, &situacao, &celular, false);
        QVERIFY(celular.isEnabled());
        CelularNoEditor::mostrarSituacao(m_idVistoria, &situacao, &celular, true);
        QVERIFY(!celular.isEnabled());
        Usuarios::sair();
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM usuarios WHERE login = 'u'")));

        bool criou = false;
        VistoriaCampo::criar(m_idVistoria, 7, [&criou](bool ok, const QString &) { criou = ok; });
        QTRY_VERIFY(criou);
        QVERIFY(AcessoTeste::entrarComNivel(QStringLiteral("contratos"), 1));
        CelularNoEditor::mostrarSituacao(m_idVistoria, &situacao, &celular, true);
        QVERIFY(celular.isEnabled()); // o link aberto continua alcançável
        QCOMPARE(situacao.text(), QStringLiteral("<span style='color:#2f9e44'>📱 aberta no celular</span>"));
        QCOMPARE(situacao.toolTip(), QStringLiteral("O que o vistoriador lançar chega aqui a cada minuto, com esta janela aberta."));
    }
};

// The widgets need a QApplication, which QTEST_MAIN creates before it runs the tests. The moc file
// is included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TstCelularDialog)
#include "tst_celulardialog.moc"
