/*
 * Checks the storefront settings, the cleaning of an own domain, the JSON built for the
 * storefront, and the catalogue of site templates with its thumbnails and example addresses.
 * Settings live in a test database that init() creates and cleanup() drops, so what one test or
 * data row saves does not reach the next. A slot ending in _data fills a table, and the slot of
 * the same name runs once per row. The template tests see the built-in list unless a list and a
 * version have been stored through CfgApp.
 */
#include "anuncios/Anuncios.h"
#include "anuncios/ModelosVitrine.h"
#include "anuncios/ModelosVitrineDialog.h"
#include "DadosAnuncios.h"
#include "suporte/BancoTeste.h"

#include "banco/CfgApp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// As configurações da vitrine, o domínio próprio e os modelos do site.
class TstVitrine : public QObject
{
    Q_OBJECT

private:
    // Holds an object just between init() and cleanup(); the tests reach the database through
    // static calls such as BancoTeste::exec and CfgApp::salvar, not through this pointer.
    BancoTeste *m_banco = nullptr;

private slots:
    // Qt Test calls this before each data row as well as before each plain test. When the check
    // below fails, the test function is not run, so no test works on a database that did not open.
    void init()
    {
        m_banco = new BancoTeste;
        QVERIFY2(m_banco->ok(), qPrintable(m_banco->erro()));
    }
    void cleanup()
    {
        delete m_banco;
        m_banco = nullptr;
    }

    // The cleaned text is expected even in refused rows: the function returns what it made of the
    // input and reports acceptance separately.
    void limparDominio_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("limpo");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("prefixos e caminho") << "  HTTPS://www.Imobiliaria-Sol.com.br/imoveis?x=1 " << "imobiliaria-sol.com.br"
                                            << true;
        QTest::newRow("http antes de https") << "http://https://exemplo.com.br" << "https:" << false;
        QTest::newRow("pontos no fim") << "exemplo.com.br..." << "exemplo.com.br" << true;
        // A name needs a dot: a single label comes back unchanged but refused.
        QTest::newRow("um rótulo só") << "localhost" << "localhost" << false;
        QTest::newRow("curto") << "a.b" << "a.b" << false;
        // The last label must have more than one letter, and the next row shows that digits do not
        // do either.
        QTest::newRow("último de uma letra") << "exemplo.c" << "exemplo.c" << false;
        QTest::newRow("último de dígitos") << "exemplo.123" << "exemplo.123" << false;
        // A port is not cut off as a path is; it stays in the text and makes the domain refused.
        QTest::newRow("porta") << "exemplo.com.br:8080" << "exemplo.com.br:8080" << false;
        QTest::newRow("hífen na ponta") << "-exemplo.com.br" << "-exemplo.com.br" << false;
        QTest::newRow("site do produto") << "WWW.tarvelo.com.br" << "tarvelo.com.br" << false;
        QTest::newRow("subdomínio do produto") << "https://minha.tarvelo.com.br/" << "minha.tarvelo.com.br" << false;
        QTest::newRow("site da Ondrel") << "loja.ondreltec.com.br" << "loja.ondreltec.com.br" << false;
        // Guards against a plain "ends with" test: this name ends with the letters of
        // tarvelo.com.br, but without a dot before them it is another domain.
        QTest::newRow("parecido mas outro") << "notarvelo.com.br" << "notarvelo.com.br" << true;
        // Blank means no own domain, which is a valid choice, hence accepted with an empty result.
        QTest::newRow("vazio") << "   " << "" << true;
        // The cut at the first slash falls inside the closing tag, so "<b>x<" is what remains to
        // be refused.
        QTest::newRow("marcação") << "<b>x</b>.com" << "<b>x<" << false;
    }
    void limparDominio()
    {
        QFETCH(QString, texto);
        // Starts false, so the rows that expect true pass only if the function writes to it.
        bool aceito = false;
        QTEST(Anuncios::limparDominio(texto, &aceito), "limpo");
        QTEST(aceito, "aceito");
    }

    // With nothing saved, the storefront takes its name, creci, phone and e-mail from
    // meu_cadastro; after salvarVitrine() the saved values win, even the empty ones.
    void vitrineDoCadastro()
    {
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO meu_cadastro (nome, creci, celular, email) VALUES "
                                                "('Imobiliária Sol', 'J-123', '(49) 99888-7766', 'a@sol.com')")));
        Anuncios::Vitrine v = Anuncios::vitrine();
        QCOMPARE(v.nome, QStringLiteral("Imobiliária Sol"));
        QCOMPARE(v.creci, QStringLiteral("J-123"));
        QCOMPARE(v.whatsapp, QStringLiteral("(49) 99888-7766"));
        QCOMPARE(v.email, QStringLiteral("a@sol.com"));
        // Defaults of a storefront not yet saved: shown on the portal, forms off, template
        // classico.
        QVERIFY(v.portal);
        QVERIFY(!v.formularios);
        QCOMPARE(v.modelo, QStringLiteral("classico"));

        v.nome = QString();
        v.creci = QStringLiteral("  J-9  ");
        v.portal = false;
        v.formularios = true;
        // Saving runs the domain through the same kind of cleaning as limparDominio(): prefix,
        // capitals and final slash are gone when it is read back.
        v.dominio = QStringLiteral("WWW.Sol.com.br/");
        v.modelo = QStringLiteral("noite");
        Anuncios::salvarVitrine(v);
        const Anuncios::Vitrine w = Anuncios::vitrine();
        QCOMPARE(w.nome, QString()); // guardado vazio: o cadastro não volta
        QCOMPARE(w.creci, QStringLiteral("J-9"));
        QVERIFY(!w.portal);
        QVERIFY(w.formularios);
        QCOMPARE(w.dominio, QStringLiteral("sol.com.br"));
        QCOMPARE(w.modelo, QStringLiteral("noite"));
        QCOMPARE(CfgApp::valor(QStringLiteral("anuncio_formularios")), QStringLiteral("1"));
        // The fallback comes back, so saving the storefront stored no slug under this key.
        QVERIFY(CfgApp::valor(QStringLiteral("anuncio_slug"), QStringLiteral("x")) == QStringLiteral("x"));

        // Only "1" turned a switch on when saved above; a stored "true" or a blank reads as off.
        // For the portal this also shows that a stored value beats the default, which is on.
        CfgApp::salvar(QStringLiteral("anuncio_portal"), QStringLiteral("true"));
        CfgApp::salvar(QStringLiteral("anuncio_formularios"), QStringLiteral(" "));
        QVERIFY(!Anuncios::vitrine().portal);
        QVERIFY(!Anuncios::vitrine().formularios);
    }

    // Punctuation and spaces are dropped and 55 is put in front unless it is already there: (49)
    // 99888-7766 becomes 49998887766, then 5549998887766. With no digits, the prefix alone
    // remains.
    void whatsapp_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("enviado");
        QTest::newRow("11 dígitos") << "(49) 99888-7766" << "5549998887766";
        QTest::newRow("com 55") << "+55 49 99888-7766" << "5549998887766";
        QTest::newRow("vazio") << "" << "55";
        // dígitos de outra escrita (árabe-índicos) ficam como estão
        QTest::newRow("não ASCII") << QString::fromUtf8("٤٩ ٩٩٨٨٨-٧٧٦٦") << QString::fromUtf8("55٤٩٩٩٨٨٨٧٧٦٦");
    }
    void whatsapp()
    {
        QFETCH(QString, texto);
        Anuncios::Vitrine v;
        v.whatsapp = texto;
        const QJsonObject o = Anuncios::jsonDaVitrine(v);
        QTEST(o.value(QStringLiteral("whatsapp")).toString(), "enviado");
        // The exact count makes a key added to or dropped from jsonDaVitrine() show up here.
        QCOMPARE(o.size(), 9);
        QCOMPARE(o.value(QStringLiteral("slug_sugerido")).toString(), QString());
        // The switches go out as JSON booleans, unlike the settings, where they are kept as text.
        QVERIFY(o.value(QStringLiteral("aparecer_no_portal")).isBool());
        QVERIFY(o.value(QStringLiteral("formularios")).isBool());
    }

    // An address may be opened when it is http or https and has a host. Other schemes are refused
    // because the system could hand them to a local file, a script or a program.
    void enderecoAbrivel_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https") << "https://vitrine.exemplo/x" << true;
        QTest::newRow("http") << "http://vitrine.exemplo/x" << true;
        QTest::newRow("arquivo") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("programa") << "ms-settings:privacy" << false;
        QTest::newRow("vazio") << "" << false;
        // The right scheme is not enough: nothing follows it, so there is no host to open.
        QTest::newRow("sem host") << "https://" << false;
    }
    void enderecoAbrivel()
    {
        QFETCH(QString, url);
        QTEST(Anuncios::enderecoAbrivel(url), "abre");
    }

    // The database is new and holds no list, so modelosVitrine() answers with the built-in one.
    // Positions are checked as well as contents, so reordering the resource breaks this test.
    void modelosEmbutidos()
    {
        const QList<ModeloVitrine> lista = modelosVitrine();
        QCOMPARE(lista.size(), 100);
        QCOMPARE(lista.first().codigo, QStringLiteral("classico"));
        QCOMPARE(lista.last().codigo, QStringLiteral("selva_lista"));
        QCOMPARE(lista.at(7).nome, QStringLiteral("Noite"));
        QCOMPARE(lista.at(7).fundo, QStringLiteral("#121417"));
        QVERIFY(lista.at(7).escuro);
        QHash<QString, int> layouts;
        QSet<QString> escuros;
        for (const ModeloVitrine &m : lista) {
            ++layouts[m.layout];
            if (m.escuro)
                escuros << m.codigo;
            // Built-in templates carry no example address of their own; enderecoDoExemplo() builds
            // one from the code.
            QVERIFY(m.exemplo_url.isEmpty());
            QVERIFY2(!m.descricao.isEmpty(), qPrintable(m.codigo));
        }
        // The five counts add up to 100 (23 + 20 + 20 + 19 + 18), so a template with any other
        // layout would break one of them.
        QCOMPARE(layouts.value(QStringLiteral("grade")), 23);
        QCOMPARE(layouts.value(QStringLiteral("lista")), 20);
        QCOMPARE(layouts.value(QStringLiteral("destaque")), 20);
        QCOMPARE(layouts.value(QStringLiteral("mosaico")), 19);
        QCOMPARE(layouts.value(QStringLiteral("compacto")), 18);
        // Compared as a set: a dark template too many fails just as one too few does.
        QCOMPARE(escuros, (QSet<QString>{QStringLiteral("noite"), QStringLiteral("urbano"), QStringLiteral("premium"),
                                         QStringLiteral("tinta"), QStringLiteral("tinta_grade"), QStringLiteral("carvao"),
                                         QStringLiteral("carvao_lista"), QStringLiteral("abismo"),
                                         QStringLiteral("abismo_destaque"), QStringLiteral("mata"),
                                         QStringLiteral("mata_mosaico"), QStringLiteral("boate"),
                                         QStringLiteral("boate_compacto")}));
    }

    // O recurso conferido por fora, com o json do Python: ordem, contagens, contraste, variantes e pinturas
    void recursoPorFora()
    {
        QFile f(QStringLiteral(":/resources/modelos_vitrine.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Python cannot open a ":/" resource path, so the resource is copied to a real file. The
        // folder is deleted with this object, which therefore has to outlive the process.
        QTemporaryDir dir;
        QFile copia(dir.filePath(QStringLiteral("modelos.json")));
        QVERIFY(copia.open(QIODevice::WriteOnly));
        copia.write(f.readAll());
        // Closing writes out what is still buffered before the other process reads the file.
        copia.close();
        // contraste() follows the WCAG ratio: white on black gives (1 + 0.05) / (0 + 0.05) = 21,
        // and text on its background needs 4.5. A name ending in a layout word marks a variant: a
        // code such as tinta_grade loses its last part, giving tinta, whose colours and font it
        // must share but not its layout. The final tuple refuses two templates with the same
        // layout, bars, cards and colours; the font is not part of it, so a different font alone
        // does not make a template distinct.
        const QString script = QStringLiteral(R"PY(
import json, sys
m = json.load(open(sys.argv[1], encoding='utf-8'))
assert len(m) == 100, len(m)
def lum(c):
    v = [int(c[i:i+2], 16) / 255 for i in (1, 3, 5)]
    v = [x / 12.92 if x <= 0.03928 else ((x + 0.055) / 1.055) ** 2.4 for x in v]
    return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]
def contraste(a, b):
    la, lb = sorted([lum(a), lum(b)], reverse=True)
    return (la + 0.05) / (lb + 0.05)
chaves = ['codigo','nome','descricao','layout','topo','cartao','fonte','principal','destaque','fundo','texto','escuro']
por = {x['codigo']: x for x in m}
frases = {'grade': 'cartões em grade', 'lista': 'lista com foto grande', 'destaque': 'destaque no topo',
          'mosaico': 'fotos grandes', 'compacto': 'lista enxuta'}
pinturas = set()
for x in m:
    assert sorted(x.keys()) == sorted(chaves), x['codigo']
    assert isinstance(x['escuro'], bool)
    assert contraste(x['texto'], x['fundo']) >= 4.5, x['codigo']
    if x['escuro']:
        assert lum(x['fundo']) < 0.2, x['codigo']
    else:
        assert lum(x['fundo']) > 0.6 and contraste(x['principal'], '#ffffff') >= 3, x['codigo']
    assert frases[x['layout']] in x['descricao'], x['codigo']
    for sufixo in ['Grade', 'Lista', 'Destaque', 'Mosaico', 'Compacto']:
        if x['nome'].endswith(' ' + sufixo):
            b = por[x['codigo'].rsplit('_', 1)[0]]
            assert x['layout'] == sufixo.lower() and b['layout'] != x['layout'], x['codigo']
            for k in ['principal', 'destaque', 'fundo', 'texto', 'fonte', 'escuro']:
                assert x[k] == b[k], (x['codigo'], k)
    p = tuple(x[k] for k in ['layout','topo','cartao','principal','destaque','fundo','texto','escuro'])
    assert p not in pinturas, x['codigo']
    pinturas.add(p)
print('ok')
)PY");
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, copia.fileName()});
        // False as well when python3 cannot be started, so the test needs it on the PATH.
        QVERIFY(py.waitForFinished(60000));
        // Standard error is joined in so that a failed assert shows its template code in the
        // message. It also means that a mere warning keeps the output from being exactly "ok".
        const QString saida = QString::fromUtf8(py.readAllStandardOutput() + py.readAllStandardError());
        QVERIFY2(py.exitCode() == 0 && saida.trimmed() == QLatin1String("ok"), qPrintable(saida));
    }

    void modelosDoServidor()
    {
        // The first entry has fields of the wrong type: the text "true" reads as not dark and the
        // number 12 as no colour, while the entry itself is kept. The second has no code and is
        // dropped.
        const QJsonArray lista{QJsonObject{{QStringLiteral("codigo"), QStringLiteral("so_um")},
                                           {QStringLiteral("nome"), QStringLiteral("Só um")},
                                           {QStringLiteral("escuro"), QStringLiteral("true")},
                                           {QStringLiteral("principal"), 12}},
                               QJsonObject{{QStringLiteral("nome"), QStringLiteral("Sem código")}}};
        CfgApp::salvar(QStringLiteral("anuncio_modelos_json"),
                       QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact)));
        CfgApp::salvar(QStringLiteral("anuncio_modelos_versao"), QStringLiteral("v9"));
        QList<ModeloVitrine> m = modelosVitrine();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m.first().codigo, QStringLiteral("so_um"));
        QVERIFY(!m.first().escuro);
        QCOMPARE(m.first().principal, QString());
        // The lookup by code ignores case.
        QCOMPARE(modeloVitrinePorCodigo(QStringLiteral("SO_UM")).codigo, QStringLiteral("so_um"));

        // sem mudar a versão a lista guardada não se lê de novo
        CfgApp::salvar(QStringLiteral("anuncio_modelos_json"), QStringLiteral("não é json"));
        QCOMPARE(modelosVitrine().size(), 1);
        // The version decides when the stored text is parsed again. Now it is, nothing can be read
        // from it, and the built-in hundred come back.
        CfgApp::salvar(QStringLiteral("anuncio_modelos_versao"), QStringLiteral("v10"));
        QCOMPARE(modelosVitrine().size(), 100);
        // An unknown code gives the classico template instead of an empty one, so callers get
        // something they can paint.
        QCOMPARE(modeloVitrinePorCodigo(QStringLiteral("nao_existe")).codigo, QStringLiteral("classico"));
        QCOMPARE(modeloVitrinePorCodigo(QStringLiteral("premium")).nome, QStringLiteral("Premium"));
    }

    void lerModelos_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("quantos");
        // Both a bare list and an object with "modelos" are read. Repeated codes are not merged,
        // hence 2.
        QTest::newRow("objeto com modelos") << QByteArray(R"({"modelos":[{"codigo":"a"},{"codigo":"a"}]})") << 2;
        QTest::newRow("objeto sem modelos") << QByteArray(R"({"x":[{"codigo":"a"}]})") << 0;
        QTest::newRow("lista vazia") << QByteArray("[]") << 0;
        QTest::newRow("não é json") << QByteArray("{quebrado") << 0;
        // Elements that are not objects are skipped one by one without spoiling the rest of the
        // list.
        QTest::newRow("elemento que não é objeto") << QByteArray(R"([1, "x", {"codigo":"b"}])") << 1;
    }
    void lerModelos()
    {
        QFETCH(QByteArray, json);
        // QTEST needs the same type as the column; size() is wider than int in Qt 6.
        QTEST(int(lerModelosVitrine(json).size()), "quantos");
    }

    void miniatura()
    {
        const ModeloVitrine classico = modeloVitrinePorCodigo(QStringLiteral("classico"));
        const QPixmap a = ModelosVitrineDialog::miniatura(classico, QSize(240, 170));
        QCOMPARE(a.size(), QSize(240, 170));
        QCOMPARE(ModelosVitrineDialog::miniatura(classico, QSize(144, 102)).size(), QSize(144, 102));
        // o mesmo modelo pinta sempre igual; outro pinta diferente
        QCOMPARE(a.toImage(), ModelosVitrineDialog::miniatura(classico, QSize(240, 170)).toImage());
        const QImage img = a.toImage();
        // a faixa do topo tem a cor principal; o fundo, a do fundo
        QCOMPARE(img.pixelColor(120, 3), QColor(QStringLiteral("#1f3a5f")));
        // Row 168 of 170 is next to the bottom edge, below the painted content, so the plain
        // background shows.
        QCOMPARE(img.pixelColor(120, 168), QColor(QStringLiteral("#ffffff")));
        QSet<QByteArray> vistas;
        for (const ModeloVitrine &m : modelosVitrine()) {
            const QImage i = ModelosVitrineDialog::miniatura(m, QSize(144, 102)).toImage();
            // This constructor copies the pixels, so the set may keep them after the image is
            // gone.
            const QByteArray bytes(reinterpret_cast<const char *>(i.constBits()), i.sizeInBytes());
            // Two templates that look alike at the small size would leave the user nothing to
            // choose by; the message names the later one of the pair.
            QVERIFY2(!vistas.contains(bytes), qPrintable(m.codigo));
            vistas.insert(bytes);
        }
        // uma cor que não se lê não quebra a pintura
        ModeloVitrine ruim = classico;
        ruim.principal = QStringLiteral("azul");
        ruim.layout = QStringLiteral("outro");
        ruim.topo = QStringLiteral("x");
        QCOMPARE(ModelosVitrineDialog::miniatura(ruim, QSize(100, 80)).size(), QSize(100, 80));
    }

    void exemploDoModelo()
    {
        ModeloVitrine m = modeloVitrinePorCodigo(QStringLiteral("noite"));
        // Without an address of its own, the template gets the site's address plus its code.
        QCOMPARE(ModelosVitrineDialog::enderecoDoExemplo(m), Anuncios::enderecoDoSite() + QStringLiteral("/imoveis/_modelo/noite"));
        m.exemplo_url = QStringLiteral("https://vitrine.exemplo/modelo/noite");
        QCOMPARE(ModelosVitrineDialog::enderecoDoExemplo(m), m.exemplo_url);
        // An address that enderecoAbrivel() refuses is not used: the result goes back to the
        // site's own.
        m.exemplo_url = QStringLiteral("file:///etc/passwd");
        QVERIFY(ModelosVitrineDialog::enderecoDoExemplo(m).startsWith(Anuncios::enderecoDoSite()));
    }
};

// The class with Q_OBJECT lives in a .cpp, so the moc output has to be included at the end.
QTEST_MAIN(TstVitrine)
#include "tst_vitrine.moc"
