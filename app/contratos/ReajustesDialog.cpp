/*
 * Runs the dialog that lists the contracts due for adjustment in one month, takes one percentage
 * per index, previews the new rents and applies the ticked rows after a confirmation. Changing the
 * month, and finishing a run, go through carregar, which refills itens and the table and ends in
 * recalcular, the step that derives the preview, the status text and the apply button from the
 * index fields and the ticks. Percentages are typed or fetched asynchronously, and periodos
 * remembers the period of those that were fetched. Row i of the table stands for itens[i]
 * throughout, so the two are rebuilt together. Since recalcular overwrites the status label, a
 * message that has to stay visible is set after it.
 */
#include "contratos/ReajustesDialog.h"
#include "comuns/Dinheiro.h"

#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "condominio/BotaoSeta.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These strings are the keys of camposIndice and are compared exactly with the index text of each
// contract, so a different spelling finds no field and counts as 0%. The order here is the order
// of the fields on screen.
const QStringList kIndices = {QStringLiteral("IGP-M"), QStringLiteral("IPCA"), QStringLiteral("INPC"),
                              QStringLiteral("IVAR")};
// The subset of kIndices that is requested online. An index added here also needs an entry above,
// or its result finds no field to fill.
const QStringList kDoBancoCentral = {QStringLiteral("IGP-M"), QStringLiteral("IPCA"), QStringLiteral("INPC")};

// Four decimals, the same precision as the input fields, so the text shows exactly what the field
// holds. With a Brazilian default locale, 4.5 becomes "4,5000".
QString percentualBr(double p) { return QLocale().toString(p, 'f', 4); }

// Each line is escaped before the lines are joined, because the result goes into a rich text
// label: a property description or error text containing "<" or "&" shows literally, while the
// <br> separators still work as markup.
QString emVermelho(const QStringList &linhas)
{
    QStringList escapadas;
    for (const QString &l : linhas)
        escapadas << l.toHtmlEscaped();
    return QStringLiteral("<span style='color:#d64545'>") + escapadas.join(QStringLiteral("<br>"))
           + QStringLiteral("</span>");
}

// A pergunta com a lista inteira, uma linha por contrato, que rola dentro da caixa: com muitos contratos a caixa
// cabe na tela e os botões ficam sempre à vista (numa caixa comum, 150 linhas passam de 2.000 pixels). O texto é
// o mesmo da caixa comum, em texto puro, e o "Não" é o padrão
QMessageBox::StandardButton perguntarComLista(QWidget *pai, const QString &titulo, const QString &texto)
{
    QMessageBox caixa(QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No, pai);
    caixa.setDefaultButton(QMessageBox::No);
    TextoPuro::prepararCaixa(&caixa);
    // The text label is looked up by the object name Qt gives it inside QMessageBox. If the layout
    // or the label is not found, posicao stays at -1 and the box opens in its ordinary form,
    // without scrolling.
    auto *grade = qobject_cast<QGridLayout *>(caixa.layout());
    auto *rotulo = caixa.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int posicao = grade && rotulo ? grade->indexOf(rotulo) : -1;
    if (posicao >= 0) {
        int linha = 0, coluna = 0, linhas = 1, colunas = 1;
        // The grid cell and its spans are read before the label is taken out, so that the scroll
        // area can be put in exactly the same place afterwards.
        grade->getItemPosition(posicao, &linha, &coluna, &linhas, &colunas);
        grade->removeWidget(rotulo);
        auto *rolagem = new QScrollArea(&caixa);
        rolagem->setObjectName(QStringLiteral("listaDaPergunta"));
        rolagem->setFrameShape(QFrame::NoFrame);
        // The label follows the width of the viewport, and with word wrap on, long lines break.
        // Both are needed because the horizontal scroll bar is off, and text wider than the area
        // could not be reached.
        rolagem->setWidgetResizable(true);
        rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rotulo->setWordWrap(true);
        // The scroll area becomes the label's parent here, and the box owns the scroll area, so
        // both go away with the box at the end of the function.
        rolagem->setWidget(rotulo);
        const QScreen *tela = pai && pai->screen() ? pai->screen() : QGuiApplication::primaryScreen();
        // With no screen to ask, 1024 x 600 is assumed, which gives a maximum height of 360 and a
        // maximum width of 716 pixels.
        const QSize disponivel = tela ? tela->availableGeometry().size() : QSize(1024, 600);
        const int alturaMaxima = disponivel.height() * 3 / 5;
        // Larga o bastante para a linha mais comprida não quebrar (até 70% da tela)
        const QFontMetrics medidas(rotulo->font());
        int maisLarga = 0;
        for (const QString &l : texto.split(QLatin1Char('\n')))
            maisLarga = qMax(maisLarga, medidas.horizontalAdvance(l));
        // Room is added for the vertical scroll bar plus a 16 pixel margin; otherwise the bar
        // would take width from the longest line and make it wrap.
        const int largura = qMin(maisLarga + rolagem->verticalScrollBar()->sizeHint().width() + 16, disponivel.width() * 7 / 10);
        rolagem->setMinimumWidth(largura);
        // A short list gets just the height its wrapped text needs, while a long one stops at the
        // maximum and scrolls.
        rolagem->setMinimumHeight(qMin(rotulo->heightForWidth(largura) + 4, alturaMaxima));
        rolagem->setMaximumHeight(alturaMaxima);
        grade->addWidget(rolagem, linha, coluna, linhas, colunas);
    }
    // The caller goes ahead only on Yes, so closing the box in another way counts as a refusal.
    return static_cast<QMessageBox::StandardButton>(caixa.exec());
}

// The cell is enabled but neither selectable nor editable. The caller hands it to the table with
// setItem, which takes ownership.
QTableWidgetItem *celula(const QString &texto, bool direita = false)
{
    auto *it = new QTableWidgetItem(texto);
    it->setFlags(Qt::ItemIsEnabled);
    if (direita)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

} // namespace

QString ReajustesDialog::textoEmReais(double valor) { return Dinheiro::reais(valor); }

QString ReajustesDialog::textoDoMes(const QDate &data)
{
    static const QStringList nomes = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),    QStringLiteral("abril"),
        QStringLiteral("maio"),    QStringLiteral("junho"),     QStringLiteral("julho"),    QStringLiteral("agosto"),
        QStringLiteral("setembro"), QStringLiteral("outubro"),  QStringLiteral("novembro"), QStringLiteral("dezembro")};
    // An invalid date has month 0, which would index position -1 in the list, so it returns an
    // empty text instead. A date in March 2025 gives "março de 2025".
    if (!data.isValid())
        return QString();
    return QStringLiteral("%1 de %2").arg(nomes.at(data.month() - 1)).arg(data.year());
}

ReajustesDialog::ReajustesDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Reajustes do mês"));
    resize(980, 560);
    const QDate hoje = QDate::currentDate();
    // The month is kept as its first day, so stepping with addMonths never has to shorten the day,
    // as it would from the 31st to a 30-day month.
    mes = QDate(hoje.year(), hoje.month(), 1);
    // As a child of the dialog, the manager lives as long as the dialog does, which is what
    // buscarIndice asks of its caller.
    rede = new QNetworkAccessManager(this);

    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(
        QStringLiteral("Os contratos que fazem <b>aniversário</b> no mês (12 meses ou mais, sem reajuste nos últimos 10 "
                       "meses). Informe o percentual de cada índice (ou <b>Buscar no Banco Central</b>: o acumulado dos 12 "
                       "meses publicados até o mês anterior), confira o novo aluguel e clique em <b>Aplicar</b>. O novo "
                       "valor vale a partir do próximo <b>Gerar o mês</b>."),
        this);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *linhaMes = new QHBoxLayout;
    linhaMes->addWidget(new QLabel(QStringLiteral("Mês do reajuste:"), this));
    auto *anterior = new BotaoSeta(this, BotaoSeta::Esquerda);
    anterior->setObjectName(QStringLiteral("mesAnterior"));
    anterior->setFixedWidth(34);
    linhaMes->addWidget(anterior);
    rotuloMes = new QLabel(this);
    rotuloMes->setObjectName(QStringLiteral("rotuloMes"));
    rotuloMes->setAlignment(Qt::AlignCenter);
    rotuloMes->setMinimumWidth(150);
    rotuloMes->setStyleSheet(QStringLiteral("font-weight: 600;"));
    linhaMes->addWidget(rotuloMes);
    auto *seguinte = new BotaoSeta(this, BotaoSeta::Direita);
    seguinte->setObjectName(QStringLiteral("mesSeguinte"));
    seguinte->setFixedWidth(34);
    linhaMes->addWidget(seguinte);
    linhaMes->addStretch();
    layout->addLayout(linhaMes);

    auto *linhaIndices = new QHBoxLayout;
    for (const QString &codigo : kIndices) {
        linhaIndices->addWidget(new QLabel(codigo + QLatin1Char(':'), this));
        auto *campo = new QDoubleSpinBox(this);
        campo->setObjectName(QStringLiteral("percentual_") + codigo);
        // The range and the four decimals also apply to fetched values: setValue clamps and rounds
        // them. The preview and the saved adjustment both read the field, so they use the value as
        // shown.
        campo->setRange(-50, 100);
        campo->setDecimals(4);
        campo->setSuffix(QStringLiteral(" %"));
        campo->setValue(0);
        campo->setToolTip(QStringLiteral("A variação acumulada do %1 nos últimos 12 meses").arg(codigo));
        camposIndice.insert(codigo, campo);
        linhaIndices->addWidget(campo);
        linhaIndices->addSpacing(8);
    }
    linhaIndices->addStretch();
    botaoBuscar = new QPushButton(QStringLiteral("Buscar no Banco Central"), this);
    botaoBuscar->setToolTip(
        QStringLiteral("Busca o IGP-M, o IPCA e o INPC na API pública do Banco Central (o IVAR não está lá)"));
    linhaIndices->addWidget(botaoBuscar);
    layout->addLayout(linhaIndices);

    tabela = new QTableWidget(0, 7, this);
    tabela->setHorizontalHeaderLabels({QString(), QStringLiteral("Imóvel"), QStringLiteral("Locatário(s)"),
                                       QStringLiteral("Índice"), QStringLiteral("Aluguel atual"),
                                       QStringLiteral("Reajuste"), QStringLiteral("Novo aluguel")});
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionMode(QAbstractItemView::NoSelection);
    tabela->verticalHeader()->hide();
    tabela->setWordWrap(false);
    tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(tabela, 1);

    rotuloSituacao = new QLabel(this);
    rotuloSituacao->setObjectName(QStringLiteral("rotuloSituacao"));
    rotuloSituacao->setTextFormat(Qt::RichText);
    rotuloSituacao->setWordWrap(true);
    layout->addWidget(rotuloSituacao);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botaoAplicar = new QPushButton(QStringLiteral("Aplicar os marcados"), this);
    botoes->addWidget(botaoAplicar);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    // The fetched periods belong to the month being left, so they are cleared before carregar,
    // whose recalcular would otherwise print them under the new month. The percentages stay in the
    // fields.
    auto mudarMes = [this](int meses) {
        mes = mes.addMonths(meses);
        periodos.clear();
        carregar();
    };
    connect(anterior, &QPushButton::clicked, this, [mudarMes]() { mudarMes(-1); });
    connect(seguinte, &QPushButton::clicked, this, [mudarMes]() { mudarMes(1); });
    for (auto it = camposIndice.cbegin(); it != camposIndice.cend(); ++it) {
        const QString codigo = it.key();
        // A value changed by hand no longer comes from the Banco Central, so its period is dropped
        // and is neither shown nor saved with the adjustment. The fetch blocks this signal for the
        // same reason.
        connect(it.value(), &QDoubleSpinBox::valueChanged, this, [this, codigo]() {
            periodos.remove(codigo);
            recalcular();
        });
    }
    connect(botaoBuscar, &QPushButton::clicked, this, &ReajustesDialog::buscarNoBancoCentral);
    connect(botaoAplicar, &QPushButton::clicked, this, &ReajustesDialog::aplicar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    carregar();
}

// Resetting vivo first matters because QObject deletes the children, the network manager among
// them, after this class's members are already gone. A callback fired by that deletion finds the
// guard expired and does not touch the dialog.
ReajustesDialog::~ReajustesDialog()
{
    // Antes de o gerenciador (filho) sumir: uma resposta pendente só desconta
    vivo.reset();
}

// An index with no field gives 0, the same as a field left unfilled, so recalcular warns about it
// and aplicar refuses it while its row is ticked.
double ReajustesDialog::percentualDe(const QString &indice) const
{
    const QDoubleSpinBox *campo = camposIndice.value(indice);
    return campo ? campo->value() : 0;
}

// A row without a checkbox counts as not ticked.
bool ReajustesDialog::marcada(int linha) const
{
    const auto *caixa = qobject_cast<const QCheckBox *>(tabela->cellWidget(linha, 0));
    return caixa && caixa->isChecked();
}

// An invalid date is ignored and the current month stays. Otherwise the date is reduced to the
// first of its month, the form in which mes is kept.
void ReajustesDialog::mostrarMes(const QDate &data)
{
    if (!data.isValid())
        return;
    mes = QDate(data.year(), data.month(), 1);
    periodos.clear();
    carregar();
}

void ReajustesDialog::carregar()
{
    rotuloMes->setText(textoDoMes(mes));
    itens = Reajustes::doMes(mes);

    tabela->setUpdatesEnabled(false);
    // Dropping to zero rows first discards the old cells and checkboxes. Every reload therefore
    // starts with all rows ticked, and earlier choices are lost.
    tabela->setRowCount(0);
    tabela->setRowCount(int(itens.size()));
    for (int i = 0; i < itens.size(); ++i) {
        const Reajustes::Item &it = itens.at(i);
        auto *caixa = new QCheckBox;
        // Ticked before the signal is connected, so filling the table does not run recalcular once
        // per row while later rows are still empty.
        caixa->setChecked(true);
        tabela->setCellWidget(i, 0, caixa);
        connect(caixa, &QCheckBox::toggled, this, &ReajustesDialog::recalcular);
        tabela->setItem(i, 1, celula(it.imovel));
        tabela->setItem(i, 2, celula(it.locatarios));
        tabela->setItem(i, 3, celula(it.indice));
        tabela->setItem(i, 4, celula(textoEmReais(it.valorAtual), true));
        // Columns 5 and 6 are created empty because recalcular only writes into cells that already
        // exist.
        tabela->setItem(i, 5, celula(QString(), true));
        tabela->setItem(i, 6, celula(QString(), true));
    }
    tabela->setUpdatesEnabled(true);
    // Os percentuais e os aluguéis novos antes das larguras: ajustadas às células vazias, quebrariam a linha
    recalcular();
    ajustarColunas(tabela);
    // Set again after ajustarColunas, so that the property column ends up taking the spare width
    // whatever that call did to the columns.
    tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// Rebuilds everything that depends on the percentages and ticks without going back to the contract
// list. It replaces the whole status text, so callers add their own messages afterwards.
void ReajustesDialog::recalcular()
{
    QFont negrito = tabela->font();
    negrito.setWeight(QFont::Bold);
    int marcadas = 0;
    bool falta = false;
    for (int i = 0; i < itens.size(); ++i) {
        const Reajustes::Item &it = itens.at(i);
        const double p = percentualDe(it.indice);
        QTableWidgetItem *reajuste = tabela->item(i, 5);
        QTableWidgetItem *novo = tabela->item(i, 6);
        if (reajuste)
            reajuste->setText(percentualBr(p) + QStringLiteral(" %"));
        if (novo) {
            novo->setText(textoEmReais(Reajustes::novoValor(it.valorAtual, p)));
            novo->setFont(negrito);
        }
        if (marcada(i)) {
            ++marcadas;
            // The threshold is half of the smallest step of the field, 0.0001: 0.0001 passes as
            // filled in, and only what shows as 0,0000 counts as missing. Unticked rows do not
            // raise the warning.
            if (std::fabs(p) < 0.00005)
                falta = true;
        }
    }

    QString texto;
    if (!itens.isEmpty()) {
        if (falta)
            texto = QStringLiteral("<span style='color:#b08900'>Falta o percentual de algum índice marcado (está em 0).</span>");
    } else {
        texto = QStringLiteral("Nenhum contrato faz aniversário em %1 (ou já foi reajustado).").arg(textoDoMes(mes));
    }
    if (!periodos.isEmpty()) {
        if (!texto.isEmpty())
            texto += QStringLiteral("<br>");
        QStringList partes;
        // The map runs in key order, so the periods appear as IGP-M, INPC, IPCA whatever order the
        // replies came in.
        for (auto it = periodos.cbegin(); it != periodos.cend(); ++it)
            partes << it.key() + QStringLiteral(": ") + it.value();
        texto += QStringLiteral("Do Banco Central (acumulado de ") + TextoPuro::escapar(partes.join(QStringLiteral(" · ")))
                 + QStringLiteral(").");
    }
    rotuloSituacao->setText(texto);

    botaoAplicar->setEnabled(marcadas > 0);
    botaoAplicar->setText(marcadas == 1 ? QStringLiteral("Aplicar o marcado")
                                        : QStringLiteral("Aplicar os %1 marcados").arg(Fmt::inteiro(marcadas)));
}

void ReajustesDialog::buscarNoBancoCentral()
{
    // Disabled until the last reply, so the button cannot start a second round while one is
    // pending.
    botaoBuscar->setEnabled(false);
    rotuloSituacao->setText(QStringLiteral("⏳ Buscando no Banco Central..."));

    // The counter and the error list are shared by the three callbacks and outlive this function,
    // which returns before the replies arrive. The last callback to go frees them.
    auto pendentes = std::make_shared<int>(0);
    auto erros = std::make_shared<QStringList>();
    // A weak reference, so that pending requests do not keep vivo alive; a strong copy would stop
    // expired() from ever reporting that the dialog is gone.
    const std::weak_ptr<int> guarda = vivo;
    for (const QString &codigo : kDoBancoCentral) {
        ++*pendentes;
        Reajustes::buscarIndice(rede, codigo, mes,
                                [this, guarda, codigo, pendentes, erros](bool ok, double percentual,
                                                                         const QString &periodo, const QString &erro) {
                                    // Tested before any member is used, since `this` may already
                                    // be destroyed when the reply comes.
                                    const bool aqui = !guarda.expired();
                                    if (aqui) {
                                        if (ok) {
                                            QDoubleSpinBox *campo = camposIndice.value(codigo);
                                            if (campo) {
                                                // Without the blocker, setValue would fire
                                                // valueChanged, which removes the period and
                                                // recalculates once per reply. The table is
                                                // refreshed once, after the last reply.
                                                const QSignalBlocker bloqueio(campo);
                                                campo->setValue(percentual);
                                            }
                                            periodos.insert(codigo, periodo);
                                        } else {
                                            // A failed index keeps the percentage its field
                                            // already had, and the indices that succeeded still
                                            // take effect.
                                            erros->append(codigo + QStringLiteral(": ") + erro);
                                        }
                                    }
                                    // The count goes down on every reply, even with the dialog
                                    // gone. With three requests, the first two replies leave 2 and
                                    // 1 and return here; the third reaches 0 and finishes the
                                    // round.
                                    if (--*pendentes > 0 || !aqui)
                                        return;
                                    botaoBuscar->setEnabled(true);
                                    recalcular();
                                    if (!erros->isEmpty()) {
                                        // The errors are appended to the text recalcular has just
                                        // written, so any warning and the fetched periods stay
                                        // visible above them.
                                        QString texto = rotuloSituacao->text();
                                        texto += QStringLiteral("<br>") + emVermelho(*erros);
                                        rotuloSituacao->setText(texto);
                                    }
                                });
    }
}

void ReajustesDialog::aplicar()
{
    QStringList linhas;
    // Holds row positions, not contract numbers. They stay valid until carregar replaces itens at
    // the end, so the reload must come after the loop that applies them.
    QList<int> escolhidas;
    for (int i = 0; i < itens.size(); ++i) {
        if (!marcada(i))
            continue;
        const Reajustes::Item &it = itens.at(i);
        const double p = percentualDe(it.indice);
        // Passing the texts in one arg call replaces the markers in a single pass, so a "%1"
        // inside a property description is not mistaken for a marker.
        linhas << QStringLiteral("%1: %2 → %3 (%4 %5%)")
                      .arg(it.imovel, textoEmReais(it.valorAtual), textoEmReais(Reajustes::novoValor(it.valorAtual, p)),
                           it.indice, percentualBr(p));
        escolhidas << i;
    }
    if (escolhidas.isEmpty())
        return;

    // Sem o nível de alterar em Contratos nem pergunta: diz por quê
    QString recusa;
    if (!Reajustes::podeAplicar(&recusa)) {
        rotuloSituacao->setText(emVermelho({recusa}));
        return;
    }

    // Um índice marcado sem percentual (em 0) não vira um reajuste de 0%: o contrato sairia da lista do ano
    // sem reajuste nenhum. Recusa antes de perguntar, com os índices e os contratos
    QStringList semPercentual, contratosSem;
    for (int i : std::as_const(escolhidas)) {
        const Reajustes::Item &it = itens.at(i);
        // Same threshold as in recalcular, so what is refused here is exactly what that warning
        // flags. A negative percentage passes, as only the size is tested.
        if (std::fabs(percentualDe(it.indice)) >= 0.00005)
            continue;
        if (!semPercentual.contains(it.indice))
            semPercentual << it.indice;
        contratosSem << it.imovel;
    }
    if (!semPercentual.isEmpty()) {
        // At most five properties are named: with eight contracts, the first five are followed by
        // " e mais 3".
        const int mostrados = 5;
        QString quem = contratosSem.mid(0, mostrados).join(QStringLiteral(", "));
        if (contratosSem.size() > mostrados)
            quem += QStringLiteral(" e mais %1").arg(Fmt::inteiro(contratosSem.size() - mostrados));
        rotuloSituacao->setText(emVermelho(
            {QStringLiteral("Falta o percentual do %1 (está em 0): digite o percentual ou desmarque %2 (%3). Nada foi "
                            "reajustado.")
                 .arg(semPercentual.join(QStringLiteral(", ")),
                      contratosSem.size() == 1 ? QStringLiteral("o contrato") : QStringLiteral("os %1 contratos").arg(Fmt::inteiro(contratosSem.size())),
                      quem)}));
        return;
    }

    const QString quais = escolhidas.size() == 1 ? QStringLiteral("este contrato")
                                                 : QStringLiteral("estes %1 contratos").arg(Fmt::inteiro(escolhidas.size()));
    const QString pergunta = QStringLiteral("Reajustar %1?\n\n%2\n\nO novo aluguel vale a partir do próximo \"Gerar o mês\" "
                                            "(o que já foi lançado não muda).")
                                 .arg(quais, linhas.join(QLatin1Char('\n')));
    if (perguntarComLista(this, QStringLiteral("Aplicar os reajustes"), pergunta) != QMessageBox::Yes)
        return;

    // Outro computador pode ter reajustado (ou encerrado) algum enquanto a lista estava aberta: só o que ainda
    // está para reajustar no mês é reajustado, e nunca duas vezes
    QSet<int> aindaNoMes;
    // The list is read again after the question is answered, because the box may have stayed open
    // for a long time. The set only filters the chosen rows; a contract that has newly come into
    // the month is not adjusted.
    for (const Reajustes::Item &it : Reajustes::doMes(mes))
        aindaNoMes.insert(it.idContrato);
    // For March 2025 applied on 10 April 2025, the date is 31 March 2025; applied on 10 March, it
    // is 10 March. One date serves the whole run.
    const QDate data = Reajustes::dataDoReajuste(mes, QDate::currentDate());
    int feitos = 0;
    QStringList falhas;
    for (int i : std::as_const(escolhidas)) {
        const Reajustes::Item &it = itens.at(i);
        QString erro;
        if (!aindaNoMes.contains(it.idContrato))
            falhas << it.imovel + QStringLiteral(": já foi reajustado ou encerrado (em outro computador, talvez); nada mudou.");
        else if (Reajustes::aplicar(it.idContrato, it.indice, percentualDe(it.indice), periodos.value(it.indice), data, &erro))
            ++feitos;
        else
            falhas << it.imovel + QStringLiteral(": ") + erro;
    }

    // Reloads from the stored data before the result is written, because recalcular inside it
    // would erase the message.
    carregar();

    QString texto = feitos == 1 ? QStringLiteral("✅ 1 contrato reajustado.")
                                : QStringLiteral("✅ %1 contratos reajustados.").arg(Fmt::inteiro(feitos));
    texto += QStringLiteral(" Para avisar o inquilino: Contratos → Documento... → \"Comunicado de reajuste do aluguel\".");
    // Failures follow the success count in the same label, so a partial run reports both.
    if (!falhas.isEmpty())
        texto += QStringLiteral("<br>") + emVermelho(falhas);
    rotuloSituacao->setText(texto);
}
