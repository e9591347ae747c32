/*
 * Runs the screen that pairs entrance and exit photos and stores a verdict for each pair. The
 * pairs sit in m_pontos, and a list row is an index into it. mostrarPonto copies one pair to the
 * widgets, measuring its similarity if that is still missing; salvarPonto copies the widgets back
 * and writes to the database. Both rely on m_atual, the point on screen, and on m_carregando,
 * which keeps the filling of the widgets from being taken for an edit. atualizarSituacao rereads
 * the stored summary and approval, so it has to run after a write.
 */
#include "vistorias/ComparacaoFotosDialog.h"

#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"

#include "assinatura/Assinatura.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/TextoPuro.h"
#include "vistorias/VistoriaDialog.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These texts are the values kept in Par::resultado, and an empty text means no verdict yet.
// textoDoPonto and mostrarPonto compare against them exactly, so changing one would leave the
// verdicts already stored unrecognised.
const QString kIgual = QStringLiteral("igual");
const QString kMudou = QStringLiteral("mudou");

// Rounds instead of cutting: 0.29 times 100 is 28.999... in floating point, which lround turns
// into 29 while a plain cast would give 28.
int porcento(double semelhanca) { return static_cast<int>(std::lround(100.0 * semelhanca)); }

void abrirArquivo(const QString &caminho) { QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); }

} // namespace

// Opens the comparison from the inspection editor and blocks until it is closed. The lock state is
// read once here, so the dialog works with the value that held when it opened.
void VistoriaDialog::abrirComparacao()
{
    // The header goes to the database first because the dialog gets just the ids and loads the
    // inspection from there.
    salvarCabecalho();
    {
        // The inner block destroys the dialog before the editor reloads its rooms and photos.
        ComparacaoFotosDialog tela(this, m_vistoria.id, m_vistoria.idBase, travada());
        tela.exec();
    }
    // O laudo, a aprovação e as fotos ligadas aos pontos podem ter mudado lá
    carregarComodos(comodoSelecionado());
    // The approval is refreshed separately, since carregarComodos rebuilds the rooms, items and
    // photos but not that label.
    mostrarAprovacao();
}

// Builds the widgets, applies the lock, connects the signals and only then fills the list. The
// editor is both the parent and m_editor, through which mandarParaAprovacao refreshes the editor's
// approval label.
ComparacaoFotosDialog::ComparacaoFotosDialog(VistoriaDialog *editor, int idVistoria, int idBase, bool travada)
    : QDialog(editor), m_editor(editor), m_id(idVistoria), m_idBase(idBase), m_travada(travada)
{
    m_pontos = Vistorias::pares(m_id);
    setWindowTitle(QStringLiteral("Entrada × Saída"));
    dimensionarNaTela(this, QSize(1200, 800), QSize(800, 520));

    auto *coluna = new QVBoxLayout(this);
    auto *ajuda = new QLabel(
        QStringLiteral("Cada foto da vistoria de entrada é um <b>ponto</b>; ao lado, a foto da saída tirada do mesmo lugar. "
                       "Diga se cada ponto ficou <b>igual</b> ou <b>mudou</b> (com o reparo, que vai para o acerto). O "
                       "programa compara as fotos e marca 🟢 <i>parece igual</i> ou 🟡 <i>olhe com atenção</i> (com a parte "
                       "que mais mudou): é só uma ajuda, porque luz, horário e ângulo também mudam a foto. <b>Quem decide é "
                       "você.</b>"),
        this);
    ajuda->setWordWrap(true);
    ajuda->setTextFormat(Qt::RichText);
    coluna->addWidget(ajuda);
    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("resumo"));
    m_resumo->setWordWrap(true);
    m_resumo->setTextFormat(Qt::RichText);
    coluna->addWidget(m_resumo);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    m_lista = new QListWidget(divisor);
    m_lista->setObjectName(QStringLiteral("pontos"));
    divisor->addWidget(m_lista);
    auto *painel = new QWidget(divisor);
    auto *direita = new QVBoxLayout(painel);
    direita->setContentsMargins(0, 0, 0, 0);
    m_tituloPonto = new QLabel(painel);
    m_tituloPonto->setObjectName(QStringLiteral("tituloPonto"));
    m_tituloPonto->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
    direita->addWidget(m_tituloPonto);

    auto *fotos = new QHBoxLayout;
    // Builds one titled photo column and returns its label, so entrance and exit get the same
    // layout. The minimum of 320 x 240 matches the smallest image size that mostrarPonto asks for.
    auto colunaDaFoto = [painel, fotos](const QString &titulo, const QString &nome) {
        auto *c = new QVBoxLayout;
        auto *rotulo = new QLabel(titulo, painel);
        rotulo->setTextFormat(Qt::RichText);
        rotulo->setAlignment(Qt::AlignCenter);
        c->addWidget(rotulo);
        auto *foto = new QLabel(painel);
        foto->setObjectName(nome);
        foto->setMinimumSize(320, 240);
        foto->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        foto->setAlignment(Qt::AlignCenter);
        foto->setToolTip(QStringLiteral("Clique duas vezes no ponto, à esquerda, para abrir as fotos no tamanho real"));
        c->addWidget(foto, 1);
        fotos->addLayout(c, 1);
        return foto;
    };
    m_fotoEntrada = colunaDaFoto(QStringLiteral("<b>Entrada</b>"), QStringLiteral("fotoEntrada"));
    m_fotoSaida = colunaDaFoto(QStringLiteral("<b>Saída</b>"), QStringLiteral("fotoSaida"));
    direita->addLayout(fotos, 1);

    m_dica = new QLabel(painel);
    m_dica->setObjectName(QStringLiteral("dica"));
    m_dica->setWordWrap(true);
    direita->addWidget(m_dica);

    auto *grade = new QGridLayout;
    m_igual = new QRadioButton(QStringLiteral("Igual"), painel);
    m_mudou = new QRadioButton(QStringLiteral("Mudou"), painel);
    // The group makes the two options exclusive, and mostrarPonto lifts that for a moment to show
    // a point that has no verdict.
    m_grupo = new QButtonGroup(this);
    m_grupo->setExclusive(true);
    m_grupo->addButton(m_igual);
    m_grupo->addButton(m_mudou);
    m_btTrocar = new QPushButton(QStringLiteral("Trocar a foto da saída..."), painel);
    // Push buttons in a QDialog are auto-default, so Enter typed in the observation field could
    // press one of them. Turning it off here and on the other buttons keeps Enter as the end of
    // the edit.
    m_btTrocar->setAutoDefault(false);
    m_btTrocar->setToolTip(QStringLiteral("A foto da saída deste ponto é outra? Escolha entre as fotos do cômodo na saída."));
    auto *resultado = new QHBoxLayout;
    resultado->addWidget(m_igual);
    resultado->addWidget(m_mudou);
    resultado->addStretch(1);
    resultado->addWidget(m_btTrocar);
    grade->addWidget(new QLabel(QStringLiteral("Resultado:"), painel), 0, 0);
    grade->addLayout(resultado, 0, 1);
    m_observacao = new QLineEdit(painel);
    m_observacao->setObjectName(QStringLiteral("observacao"));
    m_observacao->setPlaceholderText(QStringLiteral("o que mudou (ex.: parede riscada, piso trincado)"));
    grade->addWidget(new QLabel(QStringLiteral("Observação:"), painel), 1, 0);
    grade->addWidget(m_observacao, 1, 1);
    m_reparo = new CampoValor(painel);
    m_reparo->setObjectName(QStringLiteral("reparo"));
    m_reparo->setMaximumWidth(140);
    grade->addWidget(new QLabel(QStringLiteral("Reparo (R$):"), painel), 2, 0);
    grade->addWidget(m_reparo, 2, 1, Qt::AlignLeft);
    direita->addLayout(grade);

    auto *navegacao = new QHBoxLayout;
    m_btAnterior = new QPushButton(QStringLiteral("◀ Anterior"), painel);
    m_btProximo = new QPushButton(QStringLiteral("Próximo ▶"), painel);
    m_btAnterior->setAutoDefault(false);
    m_btProximo->setAutoDefault(false);
    navegacao->addWidget(m_btAnterior);
    navegacao->addStretch(1);
    navegacao->addWidget(m_btProximo);
    direita->addLayout(navegacao);
    divisor->addWidget(painel);
    // Spare width is shared 1 to 5, so the photos gain far more than the list when the window
    // grows.
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 5);
    coluna->addWidget(divisor, 1);

    auto *rodape = new QHBoxLayout;
    m_aprovacao = new QLabel(this);
    m_aprovacao->setObjectName(QStringLiteral("aprovacao"));
    m_aprovacao->setTextFormat(Qt::RichText);
    rodape->addWidget(m_aprovacao);
    rodape->addStretch(1);
    auto *btLaudo = new QPushButton(QStringLiteral("Laudo comparativo (PDF)"), this);
    auto *btAprovar = new QPushButton(QStringLiteral("Mandar para aprovação..."), this);
    btAprovar->setToolTip(QStringLiteral("Gera o laudo comparativo e manda para o locador e o inquilino assinarem "
                                         "(Autentique). Assinar = aprovar; recusar, com o motivo = contestar."));
    auto *btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton *b : {btLaudo, btAprovar, btFechar}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    coluna->addLayout(rodape);

    // The lock disables just the widgets that change a point. Browsing, opening the photos, the
    // report and the approval stay available on a concluded inspection.
    if (m_travada)
        for (QWidget *w : std::initializer_list<QWidget *>{m_igual, m_mudou, m_observacao, m_reparo, m_btTrocar})
            w->setEnabled(false);

    // Moving through the points has a single path: the list's current row. The previous and next
    // buttons change that row and leave the display to this signal.
    connect(m_lista, &QListWidget::currentRowChanged, this, &ComparacaoFotosDialog::mostrarPonto);
    connect(m_lista, &QListWidget::itemDoubleClicked, this, &ComparacaoFotosDialog::abrirFotosDoPonto);
    connect(m_btAnterior, &QPushButton::clicked, this, [this]() {
        if (m_lista->currentRow() > 0)
            m_lista->setCurrentRow(m_lista->currentRow() - 1);
    });
    connect(m_btProximo, &QPushButton::clicked, this, [this]() {
        if (m_lista->currentRow() + 1 < m_lista->count())
            m_lista->setCurrentRow(m_lista->currentRow() + 1);
    });
    // One click toggles both radio buttons, so a point may be stored more than once in a row. That
    // does no harm, because salvarPonto takes the whole state of the screen each time and the last
    // store has the final values.
    connect(m_igual, &QRadioButton::toggled, this, [this](bool marcado) {
        // "Igual" não tem reparo: o campo zera (e grava) antes do veredito
        if (marcado && !m_carregando)
            m_reparo->definirValor(0);
        salvarPonto();
    });
    connect(m_mudou, &QRadioButton::toggled, this, [this]() { salvarPonto(); });
    // The text is stored when the edit ends, by Enter or by loss of focus, and not at each
    // keystroke.
    connect(m_observacao, &QLineEdit::editingFinished, this, &ComparacaoFotosDialog::salvarPonto);
    connect(m_reparo, &CampoValor::valueChanged, this, &ComparacaoFotosDialog::salvarPonto);
    connect(m_btTrocar, &QPushButton::clicked, this, &ComparacaoFotosDialog::trocarFotoDaSaida);
    connect(btLaudo, &QPushButton::clicked, this, &ComparacaoFotosDialog::emitirLaudo);
    connect(btAprovar, &QPushButton::clicked, this, &ComparacaoFotosDialog::mandarParaAprovacao);
    connect(btFechar, &QPushButton::clicked, this, &QDialog::reject);

    // With no pairs the title tells the two reasons apart: no entrance inspection linked (m_idBase
    // below 1), or one without photos. The message stays, because mostrarPonto returns at once for
    // row -1.
    if (m_pontos.isEmpty()) {
        m_tituloPonto->setText(m_idBase < 1
                                   ? QStringLiteral("Esta vistoria de saída não tem uma vistoria de entrada para comparar.")
                                   : QStringLiteral("A vistoria de entrada não tem fotos: não há pontos para comparar."));
        for (QWidget *w : std::initializer_list<QWidget *>{m_igual, m_mudou, m_observacao, m_reparo, m_btTrocar,
                                                            m_btAnterior, m_btProximo})
            w->setEnabled(false);
    }

    atualizarSituacao();
    // Filling the list does not show a point, since preencherLista blocks the list's signals. The
    // first display comes from the timer below, once the event loop runs.
    preencherLista();
    // A primeira foto depois do leiaute: o tamanho dela segue o dos rótulos
    QTimer::singleShot(0, this, [this]() { mostrarPonto(m_lista->currentRow()); });
}

// The order of the tests is the priority of the marks. A missing exit photo wins over a verdict,
// and a verdict wins over the measure. Without a verdict, -1 gives "·", 0.8 gives 🟢 and 0.79 gives
// 🟡.
QString ComparacaoFotosDialog::textoDoPonto(const Vistorias::Par &par)
{
    QString marca;
    if (par.fotoSaida.isEmpty())
        marca = QStringLiteral("⚪");
    else if (par.resultado == kIgual)
        marca = QStringLiteral("✅");
    else if (par.resultado == kMudou)
        marca = QStringLiteral("❗");
    else if (par.semelhanca < 0)
        marca = QStringLiteral("·");
    else if (par.semelhanca >= 0.8)
        marca = QStringLiteral("🟢");
    else
        marca = QStringLiteral("🟡");
    // The room name is filled in last, so a "%1" typed inside a name is not replaced by a later
    // arg. Point 3 of Sala, judged equal, reads "✅  3 · Sala".
    return QStringLiteral("%1  %2 · %3").arg(marca).arg(par.ponto).arg(par.comodo);
}

// Scales the photo to fit inside the given size with its proportions kept, so the result may be
// smaller than asked on one side. A file that is missing or cannot be read gives a null pixmap,
// which leaves the label blank.
QPixmap ComparacaoFotosDialog::imagemDaFoto(const QString &arquivo, const QSize &tamanho, const QRectF &regiao)
{
    const QImage imagem(arquivo);
    if (imagem.isNull())
        return QPixmap();
    QPixmap quadro = QPixmap::fromImage(imagem.scaled(tamanho, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The default QRectF has zero width and height, so the entrance photo, called without a
    // region, gets no frame.
    if (regiao.width() != 0 || regiao.height() != 0) {
        QPainter pintor(&quadro);
        pintor.setRenderHint(QPainter::Antialiasing);
        QPen caneta(QColor(255, 193, 7));
        caneta.setWidth(3);
        caneta.setStyle(Qt::SolidLine);
        caneta.setCapStyle(Qt::SquareCap);
        caneta.setJoinStyle(Qt::BevelJoin);
        pintor.setPen(caneta);
        pintor.setBrush(Qt::NoBrush);
        // The region is in fractions of the image, so it is multiplied by the size of the scaled
        // pixmap and not by the size that was asked for.
        const double wp = quadro.width();
        const double hp = quadro.height();
        // The frame sits 6 px outside the region on each side. On a 400 px wide image, x 0.25 and
        // width 0.5 give a left edge at 100 - 6 = 94 and a width of 200 + 12 = 212.
        pintor.drawRect(QRectF(regiao.x() * wp - 6, regiao.y() * hp - 6, regiao.width() * wp + 12, regiao.height() * hp + 12));
    }
    return quadro;
}

// Rebuilds the rows from m_pontos in the same order, which is what lets a row number serve as an
// index.
void ComparacaoFotosDialog::preencherLista()
{
    // Without the blocker, clear and setCurrentRow would each trigger mostrarPonto halfway
    // through. The price is that the caller has to show the point itself afterwards.
    const QSignalBlocker bloqueio(m_lista);
    // Read before clear, which resets the current row to -1.
    const int lembrada = m_lista->currentRow();
    m_lista->clear();
    for (const Vistorias::Par &par : m_pontos)
        m_lista->addItem(textoDoPonto(par));
    // Keeps the old position within the new length: a remembered row 7 in a list of 5 becomes 4,
    // and -1 on the first filling becomes 0.
    if (m_lista->count() > 0)
        m_lista->setCurrentRow(qBound(0, lembrada, m_lista->count() - 1));
}

// Puts one point on screen: measures it if needed, loads both photos, then fills the verdict
// fields. A row outside the list, such as the -1 of an empty one, changes nothing.
void ComparacaoFotosDialog::mostrarPonto(int linha)
{
    if (linha < 0 || linha >= m_pontos.size())
        return;
    // From here on salvarPonto writes to this point, so the index and the widgets have to change
    // together. m_carregando holds back the saves that the setters below would cause while the
    // fields still mix two points.
    m_atual = linha;
    m_carregando = true;
    // A reference and not a copy, so a new measure stays in m_pontos and the point is not measured
    // again on the next visit.
    Vistorias::Par &par = m_pontos[linha];
    TextoPuro::rotulo(m_tituloPonto, QStringLiteral("Ponto %1 de %2 · %3").arg(par.ponto).arg(m_pontos.size()).arg(par.comodo));

    QRectF regiao;
    const bool temSaida = !par.fotoSaida.isEmpty();
    if (temSaida) {
        // Entrance files belong to the base inspection and exit files to this one, hence the two
        // ids. The measure uses the files returned for false, while the display further down uses
        // the ones for true.
        const QString pequenaEntrada = Vistorias::arquivoFoto(m_idBase, par.fotoEntrada, false);
        const QString pequenaSaida = Vistorias::arquivoFoto(m_id, par.fotoSaida, false);
        if (par.semelhanca < 0) {
            // Medida uma vez e guardada (também travada): a foto mostrada vira a escolha do ponto
            par.semelhanca = Vistorias::semelhanca(pequenaEntrada, pequenaSaida, nullptr);
            // Só a medida guardada: sem ela gravada, a próxima abertura mede de novo
            if (!Vistorias::salvarPar(m_id, par))
                par.semelhanca = -1;
        }
        // The region is not part of the stored measure, so a point below the limit is compared
        // again on each visit to find where to draw the frame. From 0.8 up no frame is drawn and
        // this call is spared.
        if (par.semelhanca >= 0 && par.semelhanca < 0.8)
            Vistorias::semelhanca(pequenaEntrada, pequenaSaida, &regiao);
    }

    const QSize rotulo = m_fotoEntrada->size();
    // The image is kept 4 px smaller than the label and never asked for below 320 x 240. A 500 x
    // 400 label gives 496 x 396, and a 100 x 30 one gives 320 x 240.
    const QSize tamanho(qMax(rotulo.width(), 324) - 4, qMax(rotulo.height(), 244) - 4);
    m_fotoEntrada->setPixmap(imagemDaFoto(Vistorias::arquivoFoto(m_idBase, par.fotoEntrada, true), tamanho));
    if (temSaida) {
        m_fotoSaida->setText(QString());
        m_fotoSaida->setPixmap(imagemDaFoto(Vistorias::arquivoFoto(m_id, par.fotoSaida, true), tamanho, regiao));
        if (par.semelhanca < 0)
            m_dica->setText(
                QStringLiteral("· Não deu para comparar as fotos deste ponto (um dos arquivos falta ou não abre)."));
        else if (par.semelhanca >= 0.8)
            m_dica->setText(QStringLiteral("🟢 Semelhança de %1%: parece igual (confira assim mesmo).")
                                .arg(porcento(par.semelhanca)));
        else
            m_dica->setText(QStringLiteral("🟡 Semelhança de %1%: olhe com atenção. O quadro amarelo marca onde as fotos "
                                           "mais diferem (pode ser só luz ou ângulo).")
                                .arg(porcento(par.semelhanca)));
    } else {
        // A QLabel shows either a pixmap or a text, and the last one set wins. The old photo
        // therefore goes first and the message comes after it.
        m_fotoSaida->setPixmap(QPixmap());
        m_fotoSaida->setText(QStringLiteral("Sem foto da saída para este ponto.\nTire pelo celular (ou ponha em \"Pôr "
                                            "fotos...\" no cômodo) e volte aqui."));
        m_dica->setText(QStringLiteral("⚪ Falta a foto da saída deste ponto."));
    }
    // A lista mostra a marca da medida nova
    if (QListWidgetItem *entrada = m_lista->item(linha))
        entrada->setText(textoDoPonto(par));

    // Sem veredito, nenhum dos dois marcado: o grupo exclusivo não deixa desmarcar o último
    m_grupo->setExclusive(false);
    // With exclusivity off, both buttons can end up unchecked for a point without a verdict. It is
    // turned on again right after, before the user can click.
    m_igual->setChecked(par.resultado == kIgual);
    m_mudou->setChecked(par.resultado == kMudou);
    m_grupo->setExclusive(true);
    m_observacao->setText(par.observacao);
    // A stored value that is zero or negative shows as 0, and the rest goes through whole cents:
    // 150.5 becomes 15050 and returns to the field as 150.50.
    const qint64 centavos = par.valorReparo > 0 ? Dinheiro::centavos(par.valorReparo) : 0;
    m_reparo->definirValor(centavos / 100.0);

    m_btAnterior->setEnabled(linha > 0);
    m_btProximo->setEnabled(linha + 1 < m_pontos.size());
    m_carregando = false;
}

// Stores the whole point from the widgets and is the shared end of the verdict, observation and
// repair signals. It does nothing while mostrarPonto is filling the fields or when no point is
// shown.
void ComparacaoFotosDialog::salvarPonto()
{
    if (m_carregando || m_atual < 0 || m_atual >= m_pontos.size())
        return;
    Vistorias::Par &par = m_pontos[m_atual];
    // Neither button checked is stored as an empty result, which counts as not yet judged.
    par.resultado = m_igual->isChecked() ? kIgual : (m_mudou->isChecked() ? kMudou : QString());
    par.observacao = m_observacao->text();
    par.valorReparo = m_reparo->centavos() / 100.0;
    QString motivo;
    if (!Vistorias::salvarPar(m_id, par, &motivo)) {
        // O que está na tela fica (a próxima mudança tenta gravar de novo); a lista e a situação só mostram o gravado
        TextoPuro::avisar(this, QStringLiteral("Entrada × Saída"), QStringLiteral("Não foi possível gravar este ponto:\n") + motivo);
        return;
    }
    if (QListWidgetItem *entrada = m_lista->item(m_atual))
        entrada->setText(textoDoPonto(par));
    // Comes after the write because the summary is computed from the database and would otherwise
    // still show the previous verdict.
    atualizarSituacao();
}

// Shows the stored totals and the state of the comparative report. The label is cleared first, so
// no document, or a situation other than the three below, leaves it empty instead of showing an
// older state.
void ComparacaoFotosDialog::atualizarSituacao()
{
    // The label takes rich text, so the summary is escaped before the bold tags are put around it.
    m_resumo->setText(QStringLiteral("<b>") + Vistorias::resumoDaSaida(m_id).texto().toHtmlEscaped() + QStringLiteral("</b>"));
    m_aprovacao->clear();
    // The inspection is loaded again on each call instead of being kept in a member, so a report
    // issued from this dialog is picked up.
    const int idDoc = Vistorias::carregar(m_id).idDocComparativo;
    if (idDoc <= 0)
        return;
    const Assinatura::Situacao s = Assinatura::situacaoDoDocumento(idDoc);
    if (s.situacao == QLatin1String("assinado"))
        m_aprovacao->setText(QStringLiteral("<span style='color:#2f9e44'>✅ Aprovado por todos</span>"));
    else if (s.situacao == QLatin1String("recusado"))
        m_aprovacao->setText(QStringLiteral("<span style='color:#d64545'>❌ Contestado (o motivo está na Autentique)</span>"));
    else if (s.situacao == QLatin1String("aguardando"))
        m_aprovacao->setText(QStringLiteral("<span style='color:#b08900'>⏳ Aguardando a aprovação: %1 de %2</span>")
                                 .arg(Fmt::inteiro(s.total - s.assinados), Fmt::inteiro(s.total)));
}

// Lets the user link another exit photo to the current point. The choices come from the exit room
// paired with it, so the method stops with a message when there is no such room or it has no
// photos.
void ComparacaoFotosDialog::trocarFotoDaSaida()
{
    if (m_atual < 0 || m_atual >= m_pontos.size())
        return;
    Vistorias::Par &par = m_pontos[m_atual];
    if (par.idComodoSaida < 1) {
        TextoPuro::informar(this, QStringLiteral("Trocar a foto"),
                                 QStringLiteral("Na saída não há um cômodo chamado \"%1\".").arg(par.comodo));
        return;
    }
    const QStringList fotos = Vistorias::fotosDoComodo(m_id, par.idComodoSaida);
    if (fotos.isEmpty()) {
        TextoPuro::informar(this, QStringLiteral("Trocar a foto"),
                                 QStringLiteral("O cômodo \"%1\" ainda não tem fotos na saída.").arg(par.comodo));
        return;
    }

    QDialog escolha(this);
    escolha.setWindowTitle(QStringLiteral("A foto da saída do ponto %1").arg(par.ponto));
    auto *coluna = new QVBoxLayout(&escolha);
    coluna->addWidget(new QLabel(QStringLiteral("Clique duas vezes na foto tirada do mesmo lugar:"), &escolha));
    auto *lista = new QListWidget(&escolha);
    lista->setObjectName(QStringLiteral("fotosDaSaida"));
    lista->setViewMode(QListView::IconMode);
    lista->setIconSize(QSize(180, 135));
    lista->setGridSize(QSize(196, 150));
    lista->setResizeMode(QListView::Adjust);
    lista->setMinimumSize(640, 340);
    // A photo that does not open still gets an entry with an empty icon. Its id travels in
    // UserRole, so it can be chosen like the others.
    for (const QString &idFoto : fotos) {
        const QImage imagem(Vistorias::arquivoFoto(m_id, idFoto, false));
        auto *entrada = new QListWidgetItem(imagem.isNull() ? QIcon() : QIcon(QPixmap::fromImage(imagem)), QString());
        entrada->setData(Qt::UserRole, idFoto);
        lista->addItem(entrada);
    }
    coluna->addWidget(lista);
    QString escolhida;
    // The lambda writes to locals by reference, which holds because exec below keeps this method
    // running while the window is open.
    connect(lista, &QListWidget::itemDoubleClicked, &escolha, [&escolha, &escolhida](QListWidgetItem *entrada) {
        escolhida = entrada->data(Qt::UserRole).toString();
        escolha.accept();
    });
    // Closing the window without a double click leaves the point as it was.
    if (escolha.exec() != QDialog::Accepted || escolhida.isEmpty())
        return;

    par.fotoSaida = escolhida;
    // The old similarity belonged to the previous photo. The value -1 marks the new pair as
    // unmeasured, so that mostrarPonto compares it.
    par.semelhanca = -1;
    QString motivo;
    // The photo is linked first, and the point is saved only if that worked. Either failure leaves
    // its reason in motivo for the message.
    if (!Vistorias::ligarFotoAoPonto(m_id, escolhida, par.fotoEntrada, &motivo) || !Vistorias::salvarPar(m_id, par, &motivo))
        TextoPuro::avisar(this, QStringLiteral("Entrada × Saída"),
                          QStringLiteral("Não foi possível gravar a foto escolhida para este ponto:\n") + motivo);
    // Reads every pair again, so after a failed write the screen returns to what is stored. It
    // replaces the list that par refers to, and par must not be used past this line.
    m_pontos = Vistorias::pares(m_id);
    preencherLista();
    // Has to be called by hand, because preencherLista changes the row with signals blocked.
    mostrarPonto(m_lista->currentRow());
    atualizarSituacao();
}

// The refresh afterwards matters because the new report may change which document the approval
// label refers to.
void ComparacaoFotosDialog::emitirLaudo()
{
    Vistorias::emitirLaudoComparativo(this, m_id);
    atualizarSituacao();
}

// Asks for confirmation when some points lack a photo or a verdict, then issues the report. With
// digital signing configured the report goes on to be sent; otherwise it is just generated, for
// signing on paper.
void ComparacaoFotosDialog::mandarParaAprovacao()
{
    const Vistorias::ResumoSaida resumo = Vistorias::resumoDaSaida(m_id);
    // Both counts at zero skip the question. Otherwise any answer but Yes, including closing the
    // box, stops here before a report is issued.
    if ((resumo.semAvaliar != 0 || resumo.semFotoSaida != 0)
        && TextoPuro::perguntar(this, QStringLiteral("Mandar para aprovação"),
                                 resumo.texto()
                                     + QStringLiteral("\n\nMandar assim mesmo? O laudo mostra os pontos sem foto ou sem "
                                                      "avaliar."),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
               != QMessageBox::Yes)
        return;
    if (Assinatura::configurada()) {
        const int idDoc = Vistorias::emitirLaudoComparativo(this, m_id);
        // An id of 0 or less means there is no report to send, so the sending window is not
        // opened. The labels are refreshed in either case.
        if (idDoc > 0)
            Assinatura::enviarDialogo(this, idDoc);
        atualizarSituacao();
        // The editor is still open behind this dialog and has an approval label of its own, which
        // would stay outdated until this dialog closed.
        if (m_editor)
            m_editor->mostrarAprovacao();
        return;
    }
    TextoPuro::informar(this, QStringLiteral("Mandar para aprovação"),
                             QStringLiteral("A assinatura digital ainda não está configurada (Configurações → Assinatura "
                                            "digital).\n\nO laudo comparativo vai ser gerado e guardado em Documentos; dá "
                                            "para imprimir e assinar no papel."));
    Vistorias::emitirLaudoComparativo(this, m_id);
}

// Opens the files in the system's default program, outside this dialog. The entrance photo is
// opened for any point, the exit photo only when there is one.
void ComparacaoFotosDialog::abrirFotosDoPonto()
{
    if (m_atual < 0 || m_atual >= m_pontos.size())
        return;
    const Vistorias::Par &par = m_pontos.at(m_atual);
    abrirArquivo(Vistorias::arquivoFoto(m_idBase, par.fotoEntrada, true));
    if (!par.fotoSaida.isEmpty())
        abrirArquivo(Vistorias::arquivoFoto(m_id, par.fotoSaida, true));
}
