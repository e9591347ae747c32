/*
 * Takes a surveyor's DXF from reading to saving, linking its closed contours to the registered
 * lots of one loteamento. The static entry point reads the file on a worker, builds the dialog and
 * runs it; the constructor loads the lots, fills the layer lists and starts the first
 * identification. A new pair of layers rebuilds the result and the choices, while a choice in the
 * table changes one entry and refreshes the summary. The result, the choices and the measurement
 * cache are tied together by index, so they must be reset together. Saving turns the current
 * choices into one JSON document and hands it over for recording.
 */
#include "loteamentos/ImportarDesenhoDialog.h"
#include "loteamentos/LoteamentosTela.h"

#include "comuns/CursorDeEspera.h"
#include "comuns/TrabalhoDeFundo.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "loteamentos/Loteamentos.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString titulo = QStringLiteral("Desenho dos lotes");

// Brazilian format with two decimals, so 1234.5 is shown as 1.234,50. It is for display text; the
// saved JSON uses arredondar and keeps plain numbers.
QString numeroBr(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }
QString textoArea(double v) { return numeroBr(v) + QStringLiteral(" m²"); }
QString textoMetros(double v) { return numeroBr(v) + QStringLiteral(" m"); }

// Arredondado a d casas, metades para longe do zero
double arredondar(double v, int casas)
{
    // Scales, rounds and scales back: 12.3456 with 2 places becomes 1234.56, then 1235, then
    // 12.35.
    const double f = std::pow(10.0, casas);
    return std::round(v * f) / f;
}

// Three decimals keep millimetres when the drawing is in metres, and lots and background lines
// share this rounding, so a vertex common to both is saved with the same numbers.
QJsonArray par(const QPointF &p) { return QJsonArray({arredondar(p.x(), 3), arredondar(p.y(), 3)}); }

} // namespace

// Returns true only when the dialog was accepted, which happens after gravar succeeds. Cancelling
// the read, a read error, a loteamento without lots and closing the dialog all return false.
bool ImportarDesenhoDialog::importar(QWidget *pai, int idLoteamento, const QString &caminhoDxf, const QString &nomeArquivo)
{
    // O DXF (até centenas de MB) é lido fora da linha da janela, com o andamento à vista
    struct Lido
    {
        DesenhoDxf::Arquivo arquivo;
        QString erro;
        bool ok = false;
    };
    // Shared ownership: the reading closure holds its own copy of the pointer, so the data it
    // writes to lives as long as that closure, whatever happens to this function's locals.
    auto lido = std::make_shared<Lido>();
    const bool leu = LoteamentosTela::esperarComAndamento(
        pai, titulo, QStringLiteral("Lendo o desenho..."), QStringLiteral("Cancelando..."),
        [&](QObject *dono, std::function<void(int)> aoAndar, std::function<void()> aoTerminar) {
            // The closing callback ignores its bool. The outcome of the read travels through
            // lido->ok and lido->erro, which are looked at below once the wait is over.
            return TrabalhoDeFundo::rodar(
                dono,
                [lido, caminhoDxf](TrabalhoDeFundo::Andamento &andamento) {
                    const QString passo = QStringLiteral("lendo o desenho");
                    andamento.informar(passo, 0);
                    // The progress callback does two jobs: it reports the percentage and returns
                    // false once cancellation has been requested.
                    lido->ok = DesenhoDxf::ler(caminhoDxf, &lido->arquivo, &lido->erro, [&andamento, &passo](int porcento) {
                        andamento.informar(passo, porcento);
                        return !andamento.cancelado();
                    });
                },
                [aoTerminar](bool) { aoTerminar(); },
                [aoAndar](const QString &, int porcento) {
                    // A negative percentage is not passed on, so the progress display keeps its
                    // last value.
                    if (porcento >= 0)
                        aoAndar(porcento);
                });
        });
    if (!leu)
        return false; // cancelada por quem pediu: nada a dizer
    // Tested after the cancellation check, so that someone who cancelled is not shown an error
    // message as well.
    if (!lido->ok) {
        TextoPuro::avisar(pai, titulo, lido->erro);
        return false;
    }
    // A reference into lido, which this function keeps alive until the dialog has finished.
    const DesenhoDxf::Arquivo &arquivo = lido->arquivo;
    const QString nome = nomeArquivo.isEmpty() ? QFileInfo(caminhoDxf).fileName() : nomeArquivo;
    // The dialog is built before the check for lots because its constructor is what loads
    // lotesCadastro. Nothing is shown until exec.
    ImportarDesenhoDialog dlg(pai, idLoteamento, caminhoDxf, nome, arquivo);
    if (dlg.lotesCadastro.isEmpty()) {
        TextoPuro::informar(pai, titulo,
                                 QStringLiteral("Este loteamento ainda não tem lotes cadastrados. Cadastre os lotes primeiro "
                                                "(\"Importar lotes...\", da planilha com a quadra, o lote e a área): o desenho é "
                                                "ligado a eles pelo número e pela área."));
        return false;
    }
    return dlg.exec() == QDialog::Accepted;
}

ImportarDesenhoDialog::ImportarDesenhoDialog(QWidget *pai, int idLoteamento_, const QString &caminho_, const QString &nomeArquivo_,
                                             const DesenhoDxf::Arquivo &arquivo_)
    : QDialog(pai), idLoteamento(idLoteamento_), caminho(caminho_), nomeArquivo(nomeArquivo_), arquivo(arquivo_)
{
    for (const Loteamentos::Lote &l : Loteamentos::lotes(idLoteamento))
        lotesCadastro.append({l.id, l.quadra, l.lote, l.area});
    // Por quadra (na ordem do idioma), dentro dela pelo número (12A conta 0) e, empatados, pelo texto
    QCollator collator;
    // The sorted order becomes the index order of resultado.lotes, escolhas and escolhidoAMao, so
    // this list must not be reordered afterwards. Within one quadra, "2", "10" and "12A" come out
    // as "12A", "2", "10", because toInt gives 0 for text that is not a whole number. "01" and "1"
    // tie on the number, and the text comparison puts "01" first.
    std::stable_sort(lotesCadastro.begin(), lotesCadastro.end(), [&collator](const DesenhoDxf::LoteCadastro &a, const DesenhoDxf::LoteCadastro &b) {
        const int q = collator.compare(a.quadra, b.quadra);
        if (q != 0)
            return q < 0;
        const int na = a.lote.toInt(), nb = b.lote.toInt();
        if (na != nb)
            return na < nb;
        return a.lote.compare(b.lote, Qt::CaseSensitive) < 0;
    });
    // Of the earlier drawing only the lot ids are kept. They decide the wording for lots without a
    // contour, telling the user that the previous one stays.
    const Loteamentos::Desenho anterior = Loteamentos::desenho(idLoteamento);
    for (auto it = anterior.contornos.cbegin(); it != anterior.contornos.cend(); ++it)
        comContornoAnterior.insert(it.key());

    setWindowTitle(QStringLiteral("Desenho dos lotes - ") + Loteamentos::carregarLoteamento(idLoteamento).nome);
    auto *lay = new QVBoxLayout(this);
    auto *explicacao = new QLabel(
        QStringLiteral("O tarvelo procura os <b>lotes</b> no desenho do topógrafo: cada lote é um <b>contorno fechado</b>, com o "
                       "<b>número</b> escrito dentro. A quadra vem do cadastro, pelo número e pela <b>área</b>. Confira a tabela "
                       "antes de gravar: as linhas com ⚠ ou sem contorno aparecem primeiro, e dá para escolher o contorno à mão."),
        this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    lay->addWidget(explicacao);

    comboLotes = new QComboBox(this);
    comboLotes->setObjectName(QStringLiteral("comboLotes"));
    comboLotes->setToolTip(QStringLiteral("A camada (layer) do desenho com o contorno fechado de cada lote"));
    comboNumeros = new QComboBox(this);
    comboNumeros->setObjectName(QStringLiteral("comboNumeros"));
    comboNumeros->setToolTip(QStringLiteral("A camada com os números dos lotes, escritos dentro de cada contorno"));
    comboFundo = new QComboBox(this);
    comboFundo->setObjectName(QStringLiteral("comboFundo"));
    comboFundo->setToolTip(QStringLiteral("As linhas desenhadas por baixo dos lotes na planta (ruas, divisas, quadras)"));
    // The item data, not the label, carries the layer name. The null string here means no layer,
    // and gravar then writes an empty background.
    comboFundo->addItem(QStringLiteral("(nenhuma)"), QString());
    comboEixos = new QComboBox(this);
    comboEixos->setObjectName(QStringLiteral("comboEixos"));
    comboEixos->setToolTip(QStringLiteral("A camada com o EIXO (a linha do meio) das ruas: serve para saber qual lado do lote dá para a "
                                          "rua (a frente)"));
    // With this item selected no front or back is saved, whatever the check box says, and the
    // summary leaves out its line about them.
    comboEixos->addItem(QStringLiteral("(nenhuma: sem a frente e os fundos)"), QString());
    caixaFrenteFundos = new QCheckBox(QStringLiteral("Gravar a frente e os fundos dos lotes do meio da quadra (nas esquinas e nos "
                                                     "lotes irregulares, preencha na ficha do lote)"),
                                      this);
    caixaFrenteFundos->setObjectName(QStringLiteral("caixaFrenteFundos"));
    caixaFrenteFundos->setChecked(true);
    campoFuso = new QSpinBox(this);
    campoFuso->setObjectName(QStringLiteral("campoFuso"));
    // The zone is used in gravar alone, for the latitude and longitude and for the coordinate
    // system label. Changing it needs no new identification.
    campoFuso->setRange(18, 25);
    campoFuso->setValue(22);
    campoFuso->setSuffix(QStringLiteral(" Sul"));
    campoFuso->setToolTip(QStringLiteral("O fuso UTM das coordenadas do topógrafo (Santa Catarina inteira: 22). Serve para a latitude e a "
                                         "longitude de cada lote."));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Arquivo:"), TextoPuro::novoRotulo(nomeArquivo, this));
    form->addRow(QStringLiteral("Camada dos lotes:"), comboLotes);
    form->addRow(QStringLiteral("Camada dos números:"), comboNumeros);
    form->addRow(QStringLiteral("Camada do fundo:"), comboFundo);
    form->addRow(QStringLiteral("Eixos das ruas:"), comboEixos);
    form->addRow(QString(), caixaFrenteFundos);
    form->addRow(QStringLiteral("Fuso UTM:"), campoFuso);
    lay->addLayout(form);

    rotuloResumo = new QLabel(this);
    rotuloResumo->setObjectName(QStringLiteral("rotuloResumo"));
    rotuloResumo->setTextFormat(Qt::RichText);
    rotuloResumo->setWordWrap(true);
    lay->addWidget(rotuloResumo);

    // The column numbers are fixed across the methods: 0 also stores the lot index, 3 holds a
    // combo box, 5 and 6 the measurements and 7 the explanation. Moving a column means changing
    // preencherTabela, escolheuNaLinha and textosDasMedidas together.
    tabela = new QTableWidget(0, 8, this);
    tabela->setObjectName(QStringLiteral("tabela"));
    tabela->setHorizontalHeaderLabels({QStringLiteral("Quadra"), QStringLiteral("Lote"), QStringLiteral("Área no cadastro"),
                                       QStringLiteral("Contorno no desenho"), QStringLiteral("Área no desenho"), QStringLiteral("Frente"),
                                       QStringLiteral("Fundos"), QStringLiteral("Como")});
    tabela->verticalHeader()->hide();
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 7; ++c)
        tabela->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    tabela->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    ajustarColunasAoConteudo(tabela);
    lay->addWidget(tabela, 1);

    auto *botoes = new QDialogButtonBox(this);
    botaoGravar = botoes->addButton(QStringLiteral("Gravar o desenho"), QDialogButtonBox::AcceptRole);
    botoes->addButton(QDialogButtonBox::Cancel);
    lay->addWidget(botoes);

    // As camadas: os contornos fechados, os textos, as linhas de fundo e as abertas (eixos), contados numa
    // passada pelo desenho (e não uma por camada)
    struct Contagem
    {
        int fechadas = 0, abertas = 0, textos = 0;
    };
    QHash<QString, Contagem> porCamada;
    // The conditional yields a reference to one of the two counters, and operator[] creates a
    // zeroed entry the first time a layer appears. Two closed and three open polylines on one
    // layer give fechadas 2 and abertas 3.
    for (const DesenhoDxf::Polilinha &p : arquivo.polilinhas)
        ++(p.fechada ? porCamada[p.camada].fechadas : porCamada[p.camada].abertas);
    for (const DesenhoDxf::Texto &t : arquivo.textos)
        ++porCamada[t.camada].textos;
    for (const QString &camada : arquivo.camadas) {
        // A layer with no polylines or texts has no entry in the hash; value then returns zeros
        // and the layer enters none of the lists.
        const auto [fechadas, abertas, textos] = porCamada.value(camada);
        if (fechadas > 0)
            comboLotes->addItem(QStringLiteral("%1  (%2 contornos fechados)").arg(camada).arg(Fmt::inteiro(fechadas)), camada);
        if (textos > 0)
            comboNumeros->addItem(QStringLiteral("%1  (%2 textos)").arg(camada).arg(Fmt::inteiro(textos)), camada);
        if (fechadas + abertas > 0)
            comboFundo->addItem(QStringLiteral("%1  (%2 linhas)").arg(camada).arg(Fmt::inteiro(fechadas + abertas)), camada);
        // Counts open lines alone, matching the filter in medidas, which skips closed polylines
        // when it gathers the axes.
        if (abertas > 0)
            comboEixos->addItem(QStringLiteral("%1  (%2 linhas)").arg(camada).arg(Fmt::inteiro(abertas)), camada);
    }
    // When the suggestion is empty or not in the list, the first item is taken. In the background
    // and axis lists that item means none.
    auto escolher = [](QComboBox *combo, const QString &camada) {
        const int i = combo->findData(camada);
        combo->setCurrentIndex(i >= 0 ? i : 0);
    };
    {
        CursorDeEspera espera;
        // The order matters: the suggestion for the numbers depends on the lot layer already
        // selected. The change signals are not connected yet, so these selections do not start an
        // identification each.
        escolher(comboLotes, DesenhoDxf::sugerirCamadaLotes(arquivo));
        escolher(comboNumeros, DesenhoDxf::sugerirCamadaNumeros(arquivo, comboLotes->currentData().toString()));
    }
    // The background starts on the lot layer itself. A layer offered for lots has closed
    // polylines, so it is in this list too.
    escolher(comboFundo, comboLotes->currentData().toString());
    escolher(comboEixos, DesenhoDxf::sugerirCamadaEixos(arquivo));

    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The window closes only if gravar returns true; after a failure or a cancellation it stays
    // open with the choices intact.
    connect(botaoGravar, &QPushButton::clicked, this, [this] {
        if (gravar())
            accept();
    });
    // A new lot layer also proposes a new number layer before identifying again. If no suggestion
    // is found in the list, the number layer stays as it was.
    connect(comboLotes, &QComboBox::currentIndexChanged, this, [this] {
        int i = -1;
        {
            CursorDeEspera espera;
            i = comboNumeros->findData(DesenhoDxf::sugerirCamadaNumeros(arquivo, comboLotes->currentData().toString()));
        }
        if (i >= 0) {
            // Without the blocker, changing comboNumeros would fire its own handler and the
            // identification would run twice for one change of layer.
            const QSignalBlocker bloqueio(comboNumeros);
            comboNumeros->setCurrentIndex(i);
        }
        identificar();
    });
    connect(comboNumeros, &QComboBox::currentIndexChanged, this, [this] { identificar(); });
    // The axes affect the measurements and not the matching, so the cache is dropped and the table
    // refilled without calling identificar, which would discard the choices made by hand.
    connect(comboEixos, &QComboBox::currentIndexChanged, this, [this] {
        cacheMedidas.clear();
        preencherTabela();
    });
    // The box changes neither the measurements nor the table, just the summary wording and whether
    // gravar includes the values.
    connect(caixaFrenteFundos, &QCheckBox::toggled, this, [this] { atualizarResumo(); });

    // A caixa de marcar não quebra a linha: a janela fica larga o bastante para a legenda inteira (até os 90%
    // da tela de dimensionarNaTela)
    dimensionarNaTela(this, QSize(std::max(900, lay->minimumSize().width()), 720), QSize(480, 360));
    // Runs last because it fills the table, the summary and the state of the save button, so all
    // those widgets must exist.
    identificar();
}

// Starts over from the selected layers and throws away every choice made by hand, since contour
// indices from the previous result have no meaning in the new one.
void ImportarDesenhoDialog::identificar()
{
    {
        CursorDeEspera espera;
        resultado = DesenhoDxf::identificar(arquivo, comboLotes->currentData().toString(), comboNumeros->currentData().toString(),
                                            lotesCadastro);
    }
    // One entry per lot, in the order of resultado.lotes: the index of the chosen contour or -1,
    // and whether the user picked it.
    escolhas.clear();
    escolhidoAMao.clear();
    for (const DesenhoDxf::LoteIdentificado &l : resultado.lotes) {
        escolhas << l.contorno;
        escolhidoAMao << false;
    }
    // The cache is keyed by contour index. If it survived, index 3 of the new result would return
    // the measurements of the former contour 3.
    cacheMedidas.clear();
    poligonos.clear();
    for (const DesenhoDxf::Contorno &c : resultado.contornos)
        poligonos << c.pontos;
    preencherTabela();
}

// Recomputes the counts from the current choices after a table fill, a choice in a row or a toggle
// of the check box. It also decides whether saving is possible.
void ImportarDesenhoDialog::atualizarResumo()
{
    const int linhas = int(resultado.lotes.size());
    int comContorno = 0, paraConferir = 0;
    QHash<int, int> vezes;
    for (int i = 0; i < linhas; ++i) {
        if (escolhas.at(i) < 0)
            continue;
        ++comContorno;
        // Counts how many lots use each contour. Choices 4, 4, -1 and 7 give three lots with a
        // contour, and contour 4 counted twice makes repetidos 1, which disables the save button.
        ++vezes[escolhas.at(i)];
        const DesenhoDxf::Como como = resultado.lotes.at(i).como;
        // A doubtful match stops counting as pending once the user has chosen for that lot, even
        // if the same contour was confirmed.
        if (!escolhidoAMao.at(i) && (como == DesenhoDxf::SoArea || como == DesenhoDxf::AreaDiferente))
            ++paraConferir;
    }
    const bool comEixos = !comboEixos->currentData().toString().isEmpty();
    int medidos = 0;
    // Measures each chosen contour that is not in the cache yet, so the first summary after a new
    // axis layer does the heavy work and later ones reuse it.
    if (comEixos)
        for (int i = 0; i < linhas; ++i)
            if (escolhas.at(i) >= 0 && medidas(escolhas.at(i)).ok)
                ++medidos;
    int repetidos = 0;
    for (const int v : std::as_const(vezes))
        if (v > 1)
            ++repetidos;

    QString t = QStringLiteral("<b>%1 de %2 lotes</b> com o contorno do desenho.").arg(Fmt::inteiro(comContorno)).arg(Fmt::inteiro(linhas));
    if (paraConferir > 0)
        t += QStringLiteral(" %1 para conferir (⚠).").arg(Fmt::inteiro(paraConferir));
    if (comContorno < linhas)
        t += QStringLiteral(" %1 sem contorno.").arg(Fmt::inteiro(linhas - comContorno));
    if (comEixos)
        t += QStringLiteral("<br>Frente e fundos: <b>%1</b> lote(s) do meio da quadra%2; os outros (esquinas, lotes irregulares) ficam "
                            "para preencher na ficha do lote.")
                 .arg(Fmt::inteiro(medidos))
                 .arg(caixaFrenteFundos->isChecked() ? QString() : QStringLiteral(" (não serão gravados)"));
    // These totals cover the whole layer. The contour count is taken before small and repeated
    // contours are dropped, so it can exceed the number offered in the table.
    t += QStringLiteral("<br><span style='color:gray'>Na camada: %1 contornos fechados e %2 números")
             .arg(Fmt::inteiro(resultado.contornosNaCamada), Fmt::inteiro(resultado.numerosNaCamada));
    if (resultado.contornosComDoisNumeros > 0)
        t += QStringLiteral("; %1 contorno(s) com dois números dentro (falta a divisa entre dois lotes no desenho)")
                 .arg(Fmt::inteiro(resultado.contornosComDoisNumeros));
    t += QStringLiteral(".</span>");
    if (repetidos > 0)
        t += QStringLiteral("<br>⚠ <b>%1 contorno(s) escolhido(s) para mais de um lote.</b> Cada contorno só pode ir para um lote.")
                 .arg(Fmt::inteiro(repetidos));
    if (comContorno == 0 && resultado.contornosNaCamada > 0)
        t += QStringLiteral("<br>⚠ Nenhum lote identificado nesta camada. Confira as camadas acima. Se o desenho tiver os lotes só como "
                            "linhas soltas (e não um contorno fechado por lote), peça ao topógrafo o desenho com cada lote como uma "
                            "polilinha fechada.");
    if (resultado.contornosNaCamada == 0)
        t += QStringLiteral("<br>⚠ Esta camada não tem contornos fechados. Escolha outra camada, ou peça ao topógrafo o desenho com cada "
                            "lote como uma polilinha fechada.");
    rotuloResumo->setText(t);
    // gravar does not check for repeated contours itself; this condition is what keeps one contour
    // from being saved for two lots, and an empty import from being started.
    botaoGravar->setEnabled(comContorno > 0 && repetidos == 0);
}

namespace {

// Both cells must already hold items. A measured contour shows metres, a contour that could not be
// measured shows a dash, and a lot without a contour shows nothing.
void textosDasMedidas(QTableWidget *tabela, int linha, int escolha, const DesenhoDxf::FrenteFundos &m, bool comDica)
{
    for (const int coluna : {5, 6}) {
        QTableWidgetItem *item = tabela->item(linha, coluna);
        if (m.ok)
            item->setText(textoMetros(coluna == 5 ? m.frente : m.fundos));
        else
            item->setText(escolha < 0 ? QString() : QStringLiteral("—"));
        // The tooltip is also set when there is nothing to explain, with an empty text, so the
        // reason left by an earlier choice disappears.
        if (comDica)
            item->setToolTip(TextoPuro::dica(escolha >= 0 && !m.ok ? QStringLiteral("Preencha na ficha do lote: ") + m.motivo : QString()));
    }
}

// The caller receives an item without an owner; it belongs to the table once setItem is called.
QTableWidgetItem *itemDireita(const QString &texto)
{
    auto *item = new QTableWidgetItem(texto);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Rebuilds all rows from resultado and escolhas without altering either, which is why it can run
// again when just the axes change.
void ImportarDesenhoDialog::preencherTabela()
{
    const int n = int(resultado.lotes.size());
    QList<int> ordem;
    ordem.reserve(n);
    for (int i = 0; i < n; ++i)
        ordem << i;
    auto conferir = [this](int i) {
        const DesenhoDxf::Como como = resultado.lotes.at(i).como;
        return escolhas.at(i) < 0 || como == DesenhoDxf::SoArea || como == DesenhoDxf::AreaDiferente;
    };
    // Lots that need checking come first and the sort is stable, so each group keeps the quadra
    // and number order. If lots 1 and 3 of 0 to 3 need checking, the rows show 1, 3, 0, 2.
    std::stable_sort(ordem.begin(), ordem.end(), [&conferir](int a, int b) { return conferir(a) && !conferir(b); });

    // Going through zero rows discards the items and combo boxes of the previous fill before new
    // ones are made.
    tabela->setRowCount(0);
    tabela->setRowCount(n);
    const int nContornos = int(resultado.contornos.size());
    for (int r = 0; r < n; ++r) {
        const int i = ordem.at(r);
        const DesenhoDxf::LoteIdentificado &l = resultado.lotes.at(i);
        const int e = escolhas.at(i);
        auto *quadra = new QTableWidgetItem(l.quadra);
        // Rows are not in lot order, so the first cell remembers the lot's index; escolheuNaLinha
        // reads it back to reach escolhas.
        quadra->setData(Qt::UserRole, i);
        tabela->setItem(r, 0, quadra);
        tabela->setItem(r, 1, new QTableWidgetItem(l.lote));
        tabela->setItem(r, 2, itemDireita(l.area > 0 ? textoArea(l.area) : QStringLiteral("—")));

        // Os candidatos: primeiro os que mostram o número do lote, depois pela diferença de área; 12 no máximo
        const QString numeroDoLote = l.lote.trimmed().toUpper();
        QList<QPair<QPair<int, double>, int>> chaves;
        chaves.reserve(nContornos);
        for (int c = 0; c < nContornos; ++c) {
            const DesenhoDxf::Contorno &ct = resultado.contornos.at(c);
            const int primeiro = (!ct.numero.isEmpty() && ct.numero == numeroDoLote) ? 0 : 1;
            // The pair is compared number first, then relative area. For lot 7 with 300 m², a
            // contour numbered 7 with 360 m² gets (0, 0.2) and precedes an unnumbered one of
            // exactly 300 m² at (1, 0.0). A lot without an area gives 0.0 to all, which also
            // avoids dividing by zero.
            const double segundo = l.area > 0 ? std::fabs(ct.area - l.area) / l.area : 0.0;
            chaves.append({{primeiro, segundo}, c});
        }
        // With fewer than 12 contours the limit drops to their number, since partial_sort must not
        // receive a middle position past the end.
        const qsizetype guardar = std::min<qsizetype>(12, chaves.size());
        std::partial_sort(chaves.begin(), chaves.begin() + guardar, chaves.end(),
                          [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<int> candidatos;
        for (qsizetype k = 0; k < guardar; ++k)
            candidatos << chaves.at(k).second;
        // The current choice may fall outside the best 12. Without this line the combo would show
        // none while escolhas still pointed to a contour.
        if (e >= 0 && !candidatos.contains(e))
            candidatos.prepend(e);
        auto *lista = new QComboBox;
        // The data -1 is the same value escolhas uses for no contour, so it can be copied there
        // directly.
        lista->addItem(comContornoAnterior.contains(l.id) ? QStringLiteral("(nenhum: fica o de antes)") : QStringLiteral("(nenhum)"), -1);
        for (const int c : std::as_const(candidatos)) {
            const DesenhoDxf::Contorno &ct = resultado.contornos.at(c);
            lista->addItem((ct.numero.isEmpty() ? QStringLiteral("sem número") : QStringLiteral("nº ") + ct.numero) + QStringLiteral(" · ")
                               + textoArea(ct.area),
                           c);
        }
        const int atual = lista->findData(e);
        lista->setCurrentIndex(atual >= 0 ? atual : 0);
        tabela->setCellWidget(r, 3, lista);
        // Connected after the items and the selection are set, otherwise filling the list would
        // count as a choice by hand. The handler captures the row number, so rows must not be
        // moved without refilling the table.
        connect(lista, &QComboBox::currentIndexChanged, this, [this, r] { escolheuNaLinha(r); });

        tabela->setItem(r, 4, itemDireita(e >= 0 ? textoArea(resultado.contornos.at(e).area) : QString()));
        tabela->setItem(r, 5, itemDireita(QString()));
        tabela->setItem(r, 6, itemDireita(QString()));
        textosDasMedidas(tabela, r, e, medidas(e), true);

        QString como = escolhidoAMao.at(i) ? QStringLiteral("escolhido à mão") : DesenhoDxf::textoDoComo(l.como);
        if (e < 0)
            como = comContornoAnterior.contains(l.id) ? QStringLiteral("⚠ não achado no desenho: fica o contorno da importação anterior")
                                                      : QStringLiteral("⚠ não achado no desenho");
        tabela->setItem(r, 7, new QTableWidgetItem(como));
    }
    atualizarResumo();
}

// Updates just the affected row. Refilling the table here would discard the very combo box that is
// emitting the signal, and could move the row under the user.
void ImportarDesenhoDialog::escolheuNaLinha(int linhaDaTabela)
{
    QTableWidgetItem *item = tabela->item(linhaDaTabela, 0);
    auto *lista = qobject_cast<QComboBox *>(tabela->cellWidget(linhaDaTabela, 3));
    if (!item || !lista)
        return;
    const int i = item->data(Qt::UserRole).toInt();
    const int c = lista->currentData().toInt();
    // Both lists are written before the summary runs, because it reads them to count the pending
    // and repeated contours.
    escolhas[i] = c;
    escolhidoAMao[i] = true;
    tabela->item(linhaDaTabela, 4)->setText(c >= 0 ? textoArea(resultado.contornos.at(c).area) : QString());
    textosDasMedidas(tabela, linhaDaTabela, c, medidas(c), true);
    tabela->item(linhaDaTabela, 7)->setText(c >= 0 ? QStringLiteral("escolhido à mão") : QStringLiteral("sem contorno (escolhido à mão)"));
    atualizarResumo();
}

// Measures on demand and remembers the answer, including a failed one, so a contour that cannot be
// measured is not tried again on each refresh.
DesenhoDxf::FrenteFundos ImportarDesenhoDialog::medidas(int contorno)
{
    // Callers pass the choice unchecked, so -1 for a lot without a contour ends here with a
    // default result and never reaches the cache.
    if (contorno < 0 || contorno >= resultado.contornos.size())
        return DesenhoDxf::FrenteFundos();
    const auto it = cacheMedidas.constFind(contorno);
    if (it != cacheMedidas.constEnd())
        return *it;
    QList<QPolygonF> eixos;
    const QString camada = comboEixos->currentData().toString();
    if (!camada.isEmpty())
        for (const DesenhoDxf::Polilinha &p : std::as_const(arquivo.polilinhas))
            if (p.camada == camada && !p.fechada)
                eixos << p.pontos;
    // poligonos holds all contours of the result, the measured one included. The outcome therefore
    // depends on the whole result and on the axis layer, and a change in either clears the cache.
    const DesenhoDxf::FrenteFundos r = DesenhoDxf::medirFrenteFundos(resultado.contornos.at(contorno).pontos, poligonos, eixos);
    cacheMedidas.insert(contorno, r);
    return r;
}

// Builds the document from the choices on screen and returns true only after it has been recorded.
// It reads the choices and layers without changing them, so the user can try again.
bool ImportarDesenhoDialog::gravar()
{
    const int fuso = campoFuso->value();
    const bool comFrente = caixaFrenteFundos->isChecked() && !comboEixos->currentData().toString().isEmpty();
    QJsonArray lotes;
    for (int i = 0; i < resultado.lotes.size(); ++i) {
        const int c = escolhas.at(i);
        // Lots without a contour are left out of the document entirely; they are not sent with
        // empty points.
        if (c < 0)
            continue;
        const DesenhoDxf::LoteIdentificado &l = resultado.lotes.at(i);
        const DesenhoDxf::Contorno &ct = resultado.contornos.at(c);
        QJsonObject o;
        o.insert(QStringLiteral("quadra"), l.quadra);
        o.insert(QStringLiteral("lote"), l.lote);
        // This is the area measured in the drawing, which may differ from the registered one, for
        // example when the match is AreaDiferente.
        o.insert(QStringLiteral("area"), arredondar(ct.area, 2));
        QJsonArray pts;
        for (const QPointF &p : ct.pontos)
            pts.append(par(p));
        o.insert(QStringLiteral("pontos"), pts);
        if (comFrente) {
            const DesenhoDxf::FrenteFundos m = medidas(c);
            // When the measurement failed the two keys are absent, so a missing value cannot be
            // taken for a length of zero.
            if (m.ok) {
                o.insert(QStringLiteral("frente"), arredondar(m.frente, 2));
                o.insert(QStringLiteral("fundos"), arredondar(m.fundos, 2));
            }
        }
        const QPointF dentro = DesenhoDxf::pontoDentro(ct.pontos);
        double lat = 0, lon = 0;
        // If the conversion fails, the lot is still saved with its contour but without lat and
        // lon.
        if (DesenhoDxf::utmParaLatLon(dentro.x(), dentro.y(), fuso, true, &lat, &lon)) {
            // Seven decimals of a degree are about one centimetre in latitude.
            o.insert(QStringLiteral("lat"), arredondar(lat, 7));
            o.insert(QStringLiteral("lon"), arredondar(lon, 7));
        }
        lotes.append(o);
    }
    QJsonArray fundo;
    const QString camadaFundo = comboFundo->currentData().toString();
    if (!camadaFundo.isEmpty())
        for (const DesenhoDxf::Polilinha &p : std::as_const(arquivo.polilinhas)) {
            if (p.camada != camadaFundo)
                continue;
            QJsonArray linha;
            for (const QPointF &q : p.pontos)
                linha.append(par(q));
            // The background stores bare lists of points with no closed flag, so the first point
            // is repeated to draw the last side: four corners become five points. The check for
            // empty comes before first, which needs an element.
            if (p.fechada && !p.pontos.isEmpty())
                linha.append(par(p.pontos.first()));
            fundo.append(linha);
        }
    // The points stay in the drawing's own coordinates. The zone appears here just as text, and
    // otherwise acts only on the lat and lon computed above.
    const QJsonObject doc({{QStringLiteral("formato"), QStringLiteral("tarvelo-loteamento")},
                           {QStringLiteral("versao"), 1},
                           {QStringLiteral("sistema"), QStringLiteral("UTM fuso %1 Sul (SIRGAS 2000), metros").arg(fuso)},
                           {QStringLiteral("origem"), QStringLiteral("%1 (camada %2)").arg(nomeArquivo, comboLotes->currentData().toString())},
                           {QStringLiteral("lotes"), lotes},
                           {QStringLiteral("fundo"), fundo}});
    const QByteArray bytes = QJsonDocument(doc).toJson(QJsonDocument::Compact);

    const Loteamentos::ImportacaoDoDesenho r = LoteamentosTela::gravarDesenho(this, idLoteamento, bytes);
    // Cancellation is looked at before ok, so it gives a plain notice instead of a warning. Either
    // way the false result keeps the dialog open.
    if (r.cancelada) {
        TextoPuro::informar(this, titulo, r.erro);
        return false;
    }
    if (!r.ok) {
        TextoPuro::avisar(this, titulo, r.erro);
        return false;
    }
    // The closing message uses the counts returned by the recording, not those of the document
    // built above.
    const int gravados = r.contornos;
    const QStringList &semContorno = r.semContorno;
    // O aviso conta os que ficaram mesmo sem a localização gravada
    const qsizetype semLatLon = r.semLocalizacao.size();
    QString texto = QStringLiteral("✅ %1 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da situação.")
                        .arg(Fmt::inteiro(gravados));
    if (semLatLon > 0)
        texto += QStringLiteral("\n\n%1 lote(s) sem latitude/longitude: as coordenadas do desenho não parecem UTM.").arg(Fmt::inteiro(semLatLon));
    if (!semContorno.isEmpty())
        texto += QStringLiteral("\n\nSem contorno novo (fica o de antes, se havia): ") + semContorno.join(QStringLiteral(", "))
                 + QStringLiteral(".");
    TextoPuro::informar(this, titulo, texto);
    return true;
}
