/*
 * Shows one lot in a modal form for reading or changing it, opens the plan of a loteamento in a
 * window, and asks for confirmation before cleaning up its drawing, lots and plan. The form fills
 * its fields from a copy of the lot, takes a snapshot of them, and compares later snapshots with
 * that one to decide whether there is something to save. Data reaches the database through
 * Loteamentos; sales and interested people are reached through callbacks that definirVizinhos has
 * to set before the form needs them. The functions that return bool tell the caller whether data
 * may have changed, so true can also follow a clean-up that stopped halfway.
 */
#include "loteamentos/LoteamentosTela.h"

#include "comuns/CampoData.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "loteamentos/LoteamentosView.h"
#include "pessoas/EscolherPessoa.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>
#include <cmath>

namespace {

// Returns a reference to the one shared set of callbacks: definirVizinhos writes it and the form
// reads it. A callback may be empty, so each use tests it before calling; calling an empty
// std::function throws.
LoteamentosTela::Vizinhos &vizinhos()
{
    // A local static is built on the first call, so it exists no matter how early another part of
    // the program asks for it.
    static LoteamentosTela::Vizinhos v;
    return v;
}

// Title of the message boxes the form opens.
const QString kTituloLote = QStringLiteral("Lote");

// Os valores da ficha, para saber se algo mudou (números na precisão que a ficha guarda)
struct Retrato
{
    QString quadra, lote;
    qint64 area = 0, frente = 0, fundos = 0, declividade = 0;
    QString caracteristicas;
    qint64 valor = 0;
    QString situacao;
    QDate reservadoAte;
    int interessado = 0;
    QString observacoes;
    // The defaulted comparison covers each field, so a field added here counts as a change by
    // itself. It must also be filled in retrato(), which sets the fields by position.
    bool operator==(const Retrato &o) const = default;
};

// Rounds instead of truncating, because a decimal typed in the form is rarely exact in a double:
// 0.29 * 100 gives 28.999999999999996, which a plain cast would turn into 28 and llround turns
// into 29.
qint64 centesimos(double v) { return qint64(std::llround(v * 100)); }

// A ficha do lote: lê, altera e salva um lote pelo Loteamentos::salvar; começa ou abre a sua venda
class FichaDoLote : public QDialog
{
public:
    // The lot is held by reference and must outlive the dialog. An id of zero or less marks a new
    // lot, which opens ready for typing when the user may change imoveis; an existing one also
    // needs paraAlterar.
    FichaDoLote(QWidget *pai, Loteamentos::Lote &lote, bool paraAlterar)
        : QDialog(pai), m_lote(lote), m_novo(lote.id <= 0)
    {
        const QString titulo = m_novo ? QStringLiteral("Novo lote") : lote.titulo();
        setWindowTitle(titulo);
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(new QLabel(QStringLiteral("<b>") + titulo.toHtmlEscaped() + QStringLiteral("</b>"), this));
        auto *form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        lay->addLayout(form);

        m_quadra = new QLineEdit(this);
        m_numero = new QLineEdit(this);
        for (QLineEdit *e : {m_quadra, m_numero}) {
            e->setMaxLength(10);
            e->setMaximumWidth(80);
        }
        auto *linhaQuadra = new QHBoxLayout;
        linhaQuadra->addWidget(m_quadra);
        linhaQuadra->addSpacing(16);
        linhaQuadra->addWidget(new QLabel(QStringLiteral("Lote:"), this));
        linhaQuadra->addWidget(m_numero);
        linhaQuadra->addStretch();
        form->addRow(QStringLiteral("Quadra:"), linhaQuadra);

        // Builds a number box with two decimals that starts at zero. The maxima are the same
        // Loteamentos constants the spreadsheet import checks, so a change to one of them moves
        // both limits together.
        auto caixa = [this](double maximo, const QString &sufixo) {
            auto *c = new QDoubleSpinBox(this);
            c->setDecimals(2);
            c->setRange(0, maximo);
            c->setSuffix(sufixo);
            c->setMaximumWidth(150);
            return c;
        };
        m_area = caixa(Loteamentos::maiorArea, QStringLiteral(" m²"));
        form->addRow(QStringLiteral("Área:"), m_area);
        m_frente = caixa(Loteamentos::maiorMedida, QStringLiteral(" m"));
        m_fundos = caixa(Loteamentos::maiorMedida, QStringLiteral(" m"));
        auto *linhaFrente = new QHBoxLayout;
        linhaFrente->addWidget(m_frente);
        linhaFrente->addSpacing(16);
        linhaFrente->addWidget(new QLabel(QStringLiteral("Fundos:"), this));
        linhaFrente->addWidget(m_fundos);
        linhaFrente->addStretch();
        form->addRow(QStringLiteral("Frente:"), linhaFrente);
        m_declividade = caixa(Loteamentos::maiorDeclividade, QStringLiteral(" %"));
        // The special text shows when the box is at its minimum, here 0. A slope that is not known
        // and a slope of zero therefore look the same in the form, and salvar stores both as -1.
        m_declividade->setSpecialValueText(QStringLiteral("—"));
        m_declividade->setToolTip(
            QStringLiteral("A inclinação média do terreno, como na planta (ex.: 27,9%). Deixe em \"—\" se não souber."));
        form->addRow(QStringLiteral("Declividade:"), m_declividade);
        m_caracteristicas = new QLineEdit(this);
        m_caracteristicas->setPlaceholderText(QStringLiteral("ex.: esquina, vista, plano, perto da área verde"));
        form->addRow(QStringLiteral("Características:"), m_caracteristicas);
        m_valor = new CampoValor(this);
        form->addRow(QStringLiteral("Valor de venda:"), m_valor);

        m_situacao = new QComboBox(this);
        // The visible text is the name and the item data is the key. The rest of the form works
        // with the key through chave(), so a name can change without touching the rules.
        for (const Loteamentos::Situacao &s : Loteamentos::situacoesManuais())
            m_situacao->addItem(s.nome, s.chave);
        m_situacao->setToolTip(QStringLiteral("Disponível · Reservado (até uma data, para uma pessoa) · Aguardando resposta (alguém "
                                              "decidindo) · Vendido (à mão: venda fora do tarvelo) · Indisponível.\n\"Em negociação\" "
                                              "não se escolhe aqui: vem do \"Nova venda\"."));
        auto *linhaSituacao = new QHBoxLayout;
        linhaSituacao->setContentsMargins(0, 0, 0, 0);
        linhaSituacao->addWidget(m_situacao);
        m_situacaoDaVenda = new QLabel(this);
        m_situacaoDaVenda->setWordWrap(true);
        linhaSituacao->addWidget(m_situacaoDaVenda, 1);
        form->addRow(QStringLiteral("Situação:"), linhaSituacao);
        m_dica = new QLabel(this);
        m_dica->setWordWrap(true);
        m_dica->setTextFormat(Qt::RichText);
        m_dica->setStyleSheet(QStringLiteral("color: gray;"));
        form->addRow(QString(), m_dica);
        m_reservadoAte = new CampoData(QDate::currentDate().addDays(7), this);
        m_reservadoAte->setObjectName(QStringLiteral("reservadoAte"));
        m_reservadoAte->setToolTip(QStringLiteral("Depois desta data, o lote volta sozinho a \"Disponível\"."));
        m_rotuloReserva = new QLabel(QStringLiteral("Reservado até:"), this);
        form->addRow(m_rotuloReserva, m_reservadoAte);
        m_interessado = new QComboBox(this);
        m_interessado->setToolTip(QStringLiteral("A pessoa (de Interessados): quem está decidindo, para quem está reservado, ou quem "
                                                 "comprou. \"Novo...\" cadastra a pessoa aqui mesmo."));
        m_novoInteressado = new QPushButton(QStringLiteral("Novo..."), this);
        m_novoInteressado->setToolTip(QStringLiteral("Cadastra a pessoa em Interessados e já a escolhe para este lote"));
        // The combo and its button sit in a widget of their own because a layout has no
        // setVisible: regraDaSituacao hides the pair with one call.
        m_linhaInteressado = new QWidget(this);
        auto *li = new QHBoxLayout(m_linhaInteressado);
        li->setContentsMargins(0, 0, 0, 0);
        li->addWidget(m_interessado, 1);
        li->addWidget(m_novoInteressado);
        m_rotuloInteressado = new QLabel(QStringLiteral("Aguardando:"), this);
        form->addRow(m_rotuloInteressado, m_linhaInteressado);
        m_observacoes = new QPlainTextEdit(this);
        m_observacoes->setMaximumHeight(70);
        form->addRow(QStringLiteral("Observações:"), m_observacoes);

        auto *botoes = new QHBoxLayout;
        m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
        m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        m_cancelar->setToolTip(QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
        m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
        // Decided once for the label and the tooltip. The form closes after the sale is opened, so
        // the button does not have to change its text while it is on screen.
        const bool comVenda = lote.idVenda > 0;
        m_venda = new QPushButton(comVenda ? QStringLiteral("Abrir a venda") : QStringLiteral("Nova venda"), this);
        m_venda->setToolTip(comVenda ? QStringLiteral("Abre a venda deste lote (Vendas)")
                                     : QStringLiteral("Começa a venda deste lote em Vendas (proposta, sinal, contrato, escritura); a "
                                                      "situação passa a seguir a venda"));
        m_fechar = new QPushButton(QStringLiteral("Fechar"), this);
        botoes->addWidget(m_alterar);
        botoes->addWidget(m_cancelar);
        botoes->addWidget(m_salvar);
        botoes->addStretch();
        botoes->addWidget(m_venda);
        botoes->addWidget(m_fechar);
        lay->addLayout(botoes);
        // A button in a dialog is auto-default, which lets Enter in a text field press it. Turning
        // that off for these two keeps Enter in a field from saving or closing through them.
        m_salvar->setAutoDefault(false);
        m_fechar->setAutoDefault(false);

        // The list of people has to be filled before mostrar, which picks the person by searching
        // this list. Both run before the signals are connected, so filling the form does not count
        // as typing.
        carregarInteressados(lote.idInteressado);
        mostrar();
        // Quem só vê os imóveis recebe o lote travado, também o novo: nada a digitar, nada a salvar ao sair
        m_editando = (m_novo || paraAlterar) && Usuarios::podeAlterar(QStringLiteral("imoveis"));
        // The snapshot reads the widgets, not the lot, so it must come after mostrar. What the
        // widgets changed on the way in, such as rounding to two decimals or the suggested date of
        // an empty reservation, is then not taken for an edit.
        m_salvo = retrato();

        // Each edit runs travar, which compares the snapshots again: typing a letter enables
        // Salvar, and erasing it disables the button once more.
        auto mudou = [this] { travar(); };
        for (QLineEdit *e : {m_quadra, m_numero, m_caracteristicas})
            connect(e, &QLineEdit::textChanged, this, mudou);
        for (QDoubleSpinBox *c : {m_area, m_frente, m_fundos, m_declividade})
            connect(c, &QDoubleSpinBox::valueChanged, this, mudou);
        connect(m_valor, &QLineEdit::textChanged, this, mudou);
        // The situation also decides which rows are visible, so its rule runs before the lock
        // state is worked out.
        connect(m_situacao, &QComboBox::currentIndexChanged, this, [this] {
            regraDaSituacao();
            travar();
        });
        connect(m_reservadoAte, &QDateEdit::dateChanged, this, mudou);
        connect(m_interessado, &QComboBox::currentIndexChanged, this, mudou);
        connect(m_observacoes, &QPlainTextEdit::textChanged, this, mudou);
        // The permission is asked again at the click, this time with a message to the user. The
        // snapshot is retaken at the moment editing starts, so only what changes from here on
        // counts.
        connect(m_alterar, &QPushButton::clicked, this, [this] {
            if (!LoteamentosTela::podeAlterarImoveis(this))
                return;
            m_editando = true;
            m_salvo = retrato();
            travar();
            m_quadra->setFocus();
        });
        // The fields go back to m_original before editing is turned off. The signals sent during
        // the refill may call travar while the form is still editable, so the last call is the one
        // that locks it.
        connect(m_cancelar, &QPushButton::clicked, this, [this] {
            mostrar();
            m_editando = false;
            travar();
        });
        connect(m_salvar, &QPushButton::clicked, this, [this] { salvar(); });
        connect(m_novoInteressado, &QPushButton::clicked, this, [this] { novoInteressado(); });
        connect(m_venda, &QPushButton::clicked, this, [this] { abrirVenda(); });
        connect(m_fechar, &QPushButton::clicked, this, [this] { reject(); });
        regraDaSituacao();
        // The signals were connected after the fields were filled, so nothing has set the enabled
        // state of the buttons and fields yet; this first call does it.
        travar();
    }

    // True after a save or after the sale was opened. It stays false when the form is just closed,
    // so the caller can skip reloading.
    bool resultado() const { return m_resultado; }

    // The Fechar button, Esc and the window's own close button all end up here, so the question
    // lives in one place. A locked form is left without asking, and so is a new lot nobody typed
    // into, since its snapshot still matches. The default answer is No, which keeps the form open.
    // Saving leaves through accept and does not pass here.
    void reject() override
    {
        if (m_editando && retrato() != m_salvo
            && TextoPuro::perguntar(this, kTituloLote, QStringLiteral("Sair sem salvar o que foi mudado?"), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No)
                   != QMessageBox::Yes)
            return;
        QDialog::reject();
    }

private:
    // The caller's own lot. It is written only at the end of a successful salvar, so a cancelled
    // form leaves it as it was.
    Loteamentos::Lote &m_lote;
    // A copy made from m_lote when the dialog is built, which is why it must stay declared after
    // it. Cancelar restores the fields from this copy, and salvar starts from it.
    const Loteamentos::Lote m_original = m_lote;
    bool m_novo;
    bool m_editando = false;
    bool m_resultado = false;
    Retrato m_salvo;
    QLineEdit *m_quadra, *m_numero, *m_caracteristicas;
    QDoubleSpinBox *m_area, *m_frente, *m_fundos, *m_declividade;
    CampoValor *m_valor;
    QComboBox *m_situacao, *m_interessado;
    QLabel *m_situacaoDaVenda, *m_dica, *m_rotuloReserva, *m_rotuloInteressado;
    CampoData *m_reservadoAte;
    QPlainTextEdit *m_observacoes;
    QWidget *m_linhaInteressado;
    QPushButton *m_novoInteressado, *m_alterar, *m_cancelar, *m_salvar, *m_venda, *m_fechar;

    // Looks at the lot as it was loaded, not at the combo: a lot tied to a sale takes its
    // situation from the sale.
    bool comVenda() const { return m_original.idVenda > 0; }
    QString chave() const { return m_situacao->currentData().toString(); }

    // Fills the list again and selects the given person. The first item carries id 0 and means
    // nobody. findData returns -1 for an id that is not in the list, and std::max turns that into
    // index 0, so the combo falls back to that first item.
    void carregarInteressados(int escolhido)
    {
        // Clearing and refilling would send index changes with the list half built. As they are
        // blocked, a caller that needs the buttons updated must call travar itself.
        const QSignalBlocker bloqueio(m_interessado);
        m_interessado->clear();
        m_interessado->addItem(QStringLiteral("(escolha a pessoa)"), 0);
        for (const auto &[id, nome] : Loteamentos::interessados())
            m_interessado->addItem(nome, id);
        m_interessado->setCurrentIndex(std::max(0, m_interessado->findData(escolhido)));
    }

    // Os campos a partir do lote como foi carregado
    void mostrar()
    {
        const Loteamentos::Lote &l = m_original;
        // Without the block, setting the situation would run its rule before the date and the
        // person are filled. The rule is called by hand on the last line instead.
        const QSignalBlocker b1(m_situacao);
        m_quadra->setText(l.quadra);
        m_numero->setText(l.lote);
        m_area->setValue(l.area);
        m_frente->setValue(l.frente);
        m_fundos->setValue(l.fundos);
        // The box cannot go below 0, so the -1 of an unknown slope is shown as 0, which appears as
        // the dash. salvar does the reverse.
        m_declividade->setValue(l.declividade < 0 ? 0 : l.declividade);
        m_caracteristicas->setText(l.caracteristicas);
        m_valor->definirCentavos(Dinheiro::centavos(std::max(l.valor, 0.0)));
        m_situacao->setCurrentIndex(std::max(0, m_situacao->findData(l.situacaoManual)));
        // A lot without a reservation date gets a suggestion seven days ahead. The date box always
        // holds some date, so it cannot show "none".
        m_reservadoAte->setDate(l.reservadoAte.isValid() ? l.reservadoAte : QDate::currentDate().addDays(7));
        m_interessado->setCurrentIndex(std::max(0, m_interessado->findData(l.idInteressado)));
        m_observacoes->setPlainText(l.observacoes);
        regraDaSituacao();
    }

    // Reads what is in the fields now, in the exact order of the Retrato members: swapping two of
    // the same type would compile and compare the wrong things. Texts are trimmed, so "3" and "3 "
    // are the same and a stray space does not enable Salvar.
    Retrato retrato() const
    {
        return Retrato{m_quadra->text().trimmed(),
                       m_numero->text().trimmed(),
                       centesimos(m_area->value()),
                       centesimos(m_frente->value()),
                       centesimos(m_fundos->value()),
                       centesimos(m_declividade->value()),
                       m_caracteristicas->text().trimmed(),
                       m_valor->centavos(),
                       chave(),
                       m_reservadoAte->date(),
                       m_interessado->currentData().toInt(),
                       m_observacoes->toPlainText().trimmed()};
    }

    // Decides which rows show and which hint is given. With a sale, a label replaces the combo and
    // the date and person rows disappear. Without one, "reservado" shows the date and the person,
    // "aguardando" and "vendido" show only the person, and the other keys show neither. Hiding a
    // row does not clear it: salvar still copies its value into the lot.
    void regraDaSituacao()
    {
        const bool livre = !comVenda();
        const QString k = chave();
        m_situacao->setVisible(livre);
        m_situacaoDaVenda->setVisible(!livre);
        if (!livre) {
            const Loteamentos::Situacao s = Loteamentos::situacao(m_original.situacao());
            const auto &v = vizinhos();
            // The title and the stage of the sale come from the callbacks when they are set.
            // Otherwise the number of the sale and the raw key of the stage stand in, so the label
            // is not left blank.
            const QString tituloVenda = v.tituloDaVenda ? v.tituloDaVenda(m_original.idVenda)
                                                        : QStringLiteral("Venda nº %1").arg(m_original.idVenda);
            const QString etapa = v.nomeDaEtapa ? v.nomeDaEtapa(m_original.etapaVenda) : m_original.etapaVenda;
            QString comprador;
            if (m_original.idComprador > 0)
                comprador = QStringLiteral(" · comprador: ") + EscolherPessoa::nomeComDocumento(m_original.idComprador).toHtmlEscaped();
            // The label gets HTML, so the title, the stage and the buyer are escaped; a name with
            // "<" would otherwise be read as a tag. Passing all the values in one arg call fills
            // the places in a single pass, so a "%1" inside a name is left as text.
            m_situacaoDaVenda->setText(QStringLiteral("<b style='color:%1'>%2</b> — %3 (%4)%5")
                                           .arg(s.cor.name(), s.nome, tituloVenda.toHtmlEscaped(), etapa.toHtmlEscaped(), comprador));
        }
        const bool reserva = livre && k == QLatin1String("reservado");
        m_rotuloReserva->setVisible(reserva);
        m_reservadoAte->setVisible(reserva);
        const bool pessoa = livre && (k == QLatin1String("aguardando") || k == QLatin1String("reservado") || k == QLatin1String("vendido"));
        m_rotuloInteressado->setVisible(pessoa);
        m_linhaInteressado->setVisible(pessoa);
        m_rotuloInteressado->setText(k == QLatin1String("reservado") ? QStringLiteral("Reservado para:")
                                     : k == QLatin1String("vendido") ? QStringLiteral("Comprador:")
                                                                     : QStringLiteral("Aguardando:"));
        const QString sufixo = QStringLiteral(" A pessoa vem de Interessados; \"Novo...\" cadastra na hora.");
        QString dica;
        if (!livre)
            dica = QStringLiteral("A situação segue a venda: <b>Em negociação</b> enquanto ela anda, <b>Vendido</b> quando termina. "
                                  "Para mudar, \"Abrir a venda\".");
        else if (k == QLatin1String("reservado"))
            dica = QStringLiteral("Guardado para uma pessoa até a data. Passada a data, volta sozinho a <b>Disponível</b>.") + sufixo;
        else if (k == QLatin1String("aguardando"))
            dica = QStringLiteral("Alguém está decidindo. Fechou negócio: \"Nova venda\" (o lote fica <b>Em negociação</b>).") + sufixo;
        else if (k == QLatin1String("vendido"))
            dica = QStringLiteral("Só para venda feita antes do tarvelo ou fora dele. Venda feita aqui: \"Nova venda\" (vira "
                                  "<b>Vendido</b> sozinho quando a venda termina).")
                   + sufixo;
        else if (k == QLatin1String("indisponivel"))
            dica = QStringLiteral("Fora da venda (ex.: área verde, lote com pendência).");
        else
            dica = QStringLiteral("À venda. Para negociar: \"Nova venda\" (o lote fica <b>Em negociação</b> sozinho).");
        m_dica->setText(dica);
    }

    // The one place that decides what is enabled, from m_editando, m_novo and the snapshots.
    // Whatever changes one of these must call it afterwards.
    void travar()
    {
        for (QWidget *w : std::initializer_list<QWidget *>{m_quadra, m_numero, m_area, m_frente, m_fundos, m_declividade, m_caracteristicas,
                                                           m_valor, m_situacao, m_reservadoAte, m_interessado, m_novoInteressado,
                                                           m_observacoes})
            w->setEnabled(m_editando);
        m_alterar->setVisible(!m_editando);
        m_cancelar->setVisible(m_editando && !m_novo);
        // A new lot can be sent to save at once, and salvar says what is missing. An existing one
        // needs a real difference from the snapshot.
        m_salvar->setEnabled(m_editando && (m_novo || retrato() != m_salvo));
        // The sale opens only from a locked form of a saved lot. abrirVenda uses the stored values
        // and closes the form without the question in reject, so edits in progress would be
        // dropped silently.
        m_venda->setEnabled(!m_editando && m_original.id > 0);
    }

    // Checks first and writes last: until Loteamentos::salvar is called, each refusal leaves the
    // form open with what was typed and nothing stored.
    void salvar()
    {
        if (!CampoData::conferirDatas(this))
            return;
        // Asked only when the lot has no sale, because with one the person row is hidden and the
        // user could not fill it. This check does not cover "reservado" or "vendido".
        if (chave() == QLatin1String("aguardando") && !comVenda() && m_interessado->currentData().toInt() <= 0) {
            TextoPuro::informar(this, kTituloLote, QStringLiteral("Escolha quem está decidindo (o interessado)."));
            m_interessado->setFocus();
            return;
        }
        // The box starts at 0 and cannot be emptied, so 0 stands for an area nobody filled in.
        if (m_area->value() <= 0) {
            TextoPuro::informar(this, kTituloLote, QStringLiteral("Preencha a área do lote."));
            m_area->setFocus();
            return;
        }
        // Starting from the loaded lot keeps what the form does not show, such as the id and the
        // group; a blank lot would lose them.
        Loteamentos::Lote copia = m_original;
        copia.quadra = m_quadra->text();
        copia.lote = m_numero->text();
        copia.caracteristicas = m_caracteristicas->text();
        copia.observacoes = m_observacoes->toPlainText();
        copia.area = m_area->value();
        copia.frente = m_frente->value();
        copia.fundos = m_fundos->value();
        // Turns the dash back into the stored form: 0 becomes -1, while 27.9 goes through
        // unchanged.
        copia.declividade = m_declividade->value() > 0 ? m_declividade->value() : -1;
        // The field counts whole cents and the lot holds reais: 9000050 becomes 90000.50. Dividing
        // by 100.0 keeps the cents.
        copia.valor = double(m_valor->centavos()) / 100.0;
        copia.situacaoManual = chave();
        copia.reservadoAte = m_reservadoAte->date();
        copia.idInteressado = m_interessado->currentData().toInt();
        // O repetido pelas formas canônicas (" qd 3 "/"007" é o 3/7 já gravado)
        const QString quadra = Loteamentos::normalizarQuadra(copia.quadra), numero = Loteamentos::normalizarLote(copia.lote);
        // Compares with the lots of the same group and skips the lot's own id, or saving it again
        // would report it as a repeat of itself. The stored side is normalised too, so both sides
        // are compared in the same form.
        for (const Loteamentos::Lote &outro : Loteamentos::lotes(copia.idGrupo)) {
            if (outro.id == copia.id)
                continue;
            if (Loteamentos::normalizarQuadra(outro.quadra) == quadra && Loteamentos::normalizarLote(outro.lote) == numero) {
                TextoPuro::informar(this, kTituloLote, QStringLiteral("Já existe este lote (") + outro.titulo() + QStringLiteral(") no loteamento."));
                return;
            }
        }
        QString erro;
        if (!Loteamentos::salvar(copia, &erro)) {
            TextoPuro::avisar(this, kTituloLote, erro);
            return;
        }
        // The caller gets the lot as loaded again after the save, not the copy with the texts as
        // they were typed.
        m_lote = Loteamentos::carregar(copia.id);
        m_resultado = true;
        accept();
    }

    // The callback gives back the id of the person created; zero or less means there is nobody to
    // select, and the current choice stays. The list is rebuilt with its signals blocked, so
    // travar is called here to let the new choice enable Salvar.
    void novoInteressado()
    {
        const auto &v = vizinhos();
        if (!v.novoInteressado) {
            TextoPuro::informar(this, kTituloLote, QStringLiteral("Interessados não está disponível nesta versão."));
            return;
        }
        const int id = v.novoInteressado(this);
        if (id <= 0)
            return;
        carregarInteressados(id);
        travar();
    }

    // Serves both labels of the button: the id of the sale goes along, and it is above zero only
    // when the lot already has one. The result is marked true whatever happened in the sale, and
    // the form closes, because m_original is not loaded again here.
    void abrirVenda()
    {
        const auto &v = vizinhos();
        if (!v.abrirVenda) {
            TextoPuro::informar(this, kTituloLote, QStringLiteral("Vendas não está disponível nesta versão."));
            return;
        }
        v.abrirVenda(this, m_original.id, m_original.valor, m_original.idVenda);
        m_resultado = true;
        accept();
    }
};

} // namespace

// Replaces the whole set, so a second call with only one callback filled would drop the others.
void LoteamentosTela::definirVizinhos(Vizinhos v) { vizinhos() = std::move(v); }

bool LoteamentosTela::ehLoteamento(int idGrupo) { return Loteamentos::ehLoteamento(idGrupo); }

// Level 2 or above may change imoveis. Below that the user is told why, so callers just return
// without a message of their own.
bool LoteamentosTela::podeAlterarImoveis(QWidget *pai)
{
    if (Usuarios::nivel(QStringLiteral("imoveis")) >= 2)
        return true;
    TextoPuro::informar(pai, QStringLiteral("Loteamentos"), Loteamentos::textoSemPermissao());
    return false;
}

// A new lot is refused before the form opens, since a locked empty form has nothing to show. An
// existing lot opens for anyone who gets here, and the form itself decides whether it can be
// edited.
bool LoteamentosTela::abrirLote(QWidget *pai, int idImovel, int idGrupo, bool paraAlterar)
{
    Loteamentos::Lote lote;
    if (idImovel > 0) {
        lote = Loteamentos::carregar(idImovel);
    } else {
        if (!podeAlterarImoveis(pai))
            return false;
        lote.idGrupo = idGrupo;
    }
    return abrirFichaDoLote(pai, lote, paraAlterar);
}

// Blocks until the form closes. When a save went through, the lot passed in has already been
// replaced by the stored one.
bool LoteamentosTela::abrirFichaDoLote(QWidget *pai, Loteamentos::Lote &lote, bool paraAlterar)
{
    FichaDoLote ficha(pai, lote, paraAlterar);
    ficha.exec();
    return ficha.resultado();
}

void LoteamentosTela::abrirPlanta(QWidget *pai, int idGrupo)
{
    // Só o loteamento pedido: a tela do loteamento abriria outro no lugar dele, e a planta, os lotes e as
    // marcas iriam para esse outro
    const Loteamentos::Loteamento loteamento = Loteamentos::carregarLoteamento(idGrupo);
    // The load gives no valid id for two different reasons. If ehLoteamento still says yes, the
    // group is a loteamento that is inactive; otherwise it is another kind of group or no longer
    // exists. The two messages send the user to different solutions.
    if (loteamento.id < 1) {
        TextoPuro::avisar(pai, QStringLiteral("Planta e lotes"),
                          ehLoteamento(idGrupo)
                              ? QStringLiteral("Este loteamento está inativo: a planta e os lotes dele não abrem. Para mexer neles, "
                                               "ative o loteamento de novo.")
                              : QStringLiteral("Este grupo não é um loteamento (ou não existe mais neste computador)."));
        return;
    }
    QDialog dlg(pai);
    dlg.setWindowTitle(QStringLiteral("Planta e lotes - ") + loteamento.nome);
    dimensionarNaTela(&dlg, QSize(1400, 900), QSize(480, 360));
    auto *lay = new QVBoxLayout(&dlg);
    auto *tela = new LoteamentosView(&dlg);
    lay->addWidget(tela, 1);
    tela->escolherLoteamento(idGrupo);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &dlg);
    fechar->setFixedWidth(170);
    QObject::connect(fechar, &QPushButton::clicked, &dlg, &QDialog::accept);
    // The button is not added to the layout above: it is handed to the view, which receives it
    // along with its own plan buttons.
    tela->moverBotoesDaPlanta(fechar);
    dlg.exec();
}

// Stops at the first thing found: contours or a plan, then a marked lot, then a lot that can be
// deleted. limparTudo relies on this set of reasons to work out what is left when its own list is
// empty.
bool LoteamentosTela::temAlgoParaLimpar(int idGrupo)
{
    if (idGrupo < 1)
        return false;
    if (!Loteamentos::desenho(idGrupo).contornos.isEmpty() || Loteamentos::carregarLoteamento(idGrupo).temPlanta)
        return true;
    // A lot counts as marked only when both coordinates are zero or more, so 0 and 0 is a mark,
    // while a negative value in either one is not.
    for (const Loteamentos::Lote &l : Loteamentos::lotes(idGrupo))
        if (l.mapaX >= 0 && l.mapaY >= 0)
            return true;
    return !Loteamentos::lotesSemVenda(idGrupo).isEmpty();
}

// Deletes the imported drawing and, if the user agrees, the lots without a sale. False means that
// nothing was removed, by choice, by lack of permission or because the first step failed.
bool LoteamentosTela::limparDesenho(QWidget *pai, int idGrupo)
{
    if (idGrupo <= 0 || !podeAlterarImoveis(pai))
        return false;
    const QString titulo = QStringLiteral("Limpar o desenho");
    const int contornos = int(Loteamentos::desenho(idGrupo).contornos.size());
    // The list is taken before the question and used after it. What changes while the box is open
    // is handled at the deletion, which reports the lots it kept.
    const QList<int> livres = Loteamentos::lotesSemVenda(idGrupo);
    const int removiveis = int(livres.size()), total = int(Loteamentos::lotes(idGrupo).size());
    if (contornos == 0 && removiveis == 0)
        return false;
    // With 120 lots and 100 that can go, the text says that 20 stay. When all of them can go, it
    // is empty and adds nothing to the message.
    const QString ficam = removiveis < total ? QStringLiteral("\n\nFicam sempre os %1 lote(s) com venda, reserva, interessado ou outro "
                                                              "registro ligado.")
                                                   .arg(Fmt::inteiro(total - removiveis))
                                             : QString();
    // Without contours the lots are the only thing left to delete, so the question is about them
    // and a Yes is enough. With contours they depend on the checkbox.
    bool apagarLotes = contornos == 0;
    if (contornos == 0) {
        if (TextoPuro::perguntar(pai, titulo,
                      QStringLiteral("Este loteamento não tem desenho importado.\n\nApagar os %1 lote(s) sem venda, para importar a "
                                     "planilha de novo? Isso não tem volta.%2")
                          .arg(Fmt::inteiro(removiveis))
                          .arg(ficam))
            != QMessageBox::Yes)
            return false;
    } else {
        QMessageBox caixa(QMessageBox::Question, titulo,
                          QStringLiteral("Apagar o desenho importado deste loteamento (%1 contorno(s) de lote e as linhas de fundo)?\n\n"
                                         "A planta (imagem), as marcas na planta e a localização dos lotes continuam. Depois, é só "
                                         "importar o desenho de novo.")
                              .arg(Fmt::inteiro(contornos)),
                          QMessageBox::Yes | QMessageBox::No, pai);
        TextoPuro::prepararCaixa(&caixa);
        caixa.setDefaultButton(QMessageBox::No);
        // Stays null when no lot can be deleted, and that is why the pointer is tested before
        // isChecked further down.
        QCheckBox *marcar = nullptr;
        if (removiveis > 0) {
            marcar = new QCheckBox(
                QStringLiteral("Apagar também os %1 lote(s) sem venda, para importar a planilha de novo (não tem volta)").arg(Fmt::inteiro(removiveis)));
            caixa.setCheckBox(marcar);
            caixa.setInformativeText(ficam.trimmed());
        }
        if (caixa.exec() != QMessageBox::Yes)
            return false;
        apagarLotes = marcar && marcar->isChecked();
    }
    QStringList partes;
    QString erro;
    // The drawing goes first. If it fails, the function stops before touching the lots, and the
    // false it returns matches what the user sees.
    if (contornos > 0) {
        int removidos = 0;
        if (!Loteamentos::limparDesenho(idGrupo, &removidos, &erro)) {
            TextoPuro::avisar(pai, titulo, erro);
            return false;
        }
        partes << QStringLiteral("✅ Desenho apagado (%1 contorno(s)). A planta volta a mostrar os marcadores.").arg(Fmt::inteiro(removidos));
    }
    if (apagarLotes) {
        int apagados = 0, mantidos = 0;
        // A failure here still returns true, because the drawing may already be gone and the
        // caller has to show that. The message says so only when there was a drawing to delete.
        if (!Loteamentos::apagarLotes(livres, &apagados, &erro, &mantidos)) {
            TextoPuro::avisar(pai, titulo, (contornos > 0 ? QStringLiteral("O desenho foi apagado, mas os lotes não.\n\n") : QString()) + erro);
            return true;
        }
        QString linha = QStringLiteral("✅ %1 lote(s) apagado(s). Agora dá para importar a planilha de novo (\"Importar lotes...\").").arg(Fmt::inteiro(apagados));
        if (mantidos > 0)
            linha += QStringLiteral("\n%1 lote(s) ganharam venda, interessado ou outro registro enquanto isso e ficaram.").arg(Fmt::inteiro(mantidos));
        partes << linha;
    }
    TextoPuro::informar(pai, titulo, partes.join(QStringLiteral("\n\n")));
    return true;
}

// Lists what will go, asks once and leaves the whole removal to Loteamentos::limparTudo. The
// counts taken here only build the question; the final message uses what the removal reports.
bool LoteamentosTela::limparTudo(QWidget *pai, int idGrupo)
{
    if (idGrupo <= 0 || !podeAlterarImoveis(pai))
        return false;
    const QString titulo = QStringLiteral("Limpar tudo");
    const int contornos = int(Loteamentos::desenho(idGrupo).contornos.size());
    const int removiveis = int(Loteamentos::lotesSemVenda(idGrupo).size()), total = int(Loteamentos::lotes(idGrupo).size());
    const Loteamentos::Loteamento g = Loteamentos::carregarLoteamento(idGrupo);
    QStringList sai;
    if (removiveis > 0)
        sai << QStringLiteral("• %1 lote(s) sem venda").arg(Fmt::inteiro(removiveis));
    if (contornos > 0)
        sai << QStringLiteral("• o desenho (%1 contorno(s) de lote e as linhas de fundo)").arg(Fmt::inteiro(contornos));
    if (g.temPlanta)
        sai << QStringLiteral("• a planta (a imagem) e as marcas dos lotes nela");
    // Reaching this point means no lot to delete, no contours and no plan. If temAlgoParaLimpar
    // still says yes, the one reason left is a lot with a mark, so that is what the list names.
    if (sai.isEmpty()) {
        if (!temAlgoParaLimpar(idGrupo))
            return false;
        sai << QStringLiteral("• as marcas dos lotes na planta");
    }
    QString texto = QStringLiteral("Limpar tudo do loteamento \"%1\", para começar de novo?\n\nSai:\n%2\n\nFicam: o nome, o endereço, o CNPJ e a "
                                   "matrícula (aba Dados)")
                        .arg(g.nome, sai.join(QLatin1Char('\n')));
    // The sentence above was left without its full stop so that this clause can continue it; the
    // stop is added afterwards in both cases.
    if (removiveis < total)
        texto += QStringLiteral(", e os %1 lote(s) com venda, reserva, interessado ou outro registro ligado (o histórico não pode ficar sem eles)")
                     .arg(Fmt::inteiro(total - removiveis));
    texto += QStringLiteral(".\n\nIsso não tem volta.");
    if (TextoPuro::perguntar(pai, titulo, texto) != QMessageBox::Yes)
        return false;
    Loteamentos::ResumoLimpeza r;
    QString erro;
    // A failure may come after part of the data was removed, so the message warns about it and the
    // result is true to make the caller refresh.
    if (!Loteamentos::limparTudo(idGrupo, &r, &erro)) {
        TextoPuro::avisar(pai, titulo, QStringLiteral("Parou no meio: ") + erro + QStringLiteral("\n\nO que já tinha saído não volta; tente de novo."));
        return true;
    }
    QStringList partes;
    if (r.lotesApagados > 0)
        partes << QStringLiteral("%1 lote(s) apagado(s)").arg(Fmt::inteiro(r.lotesApagados));
    if (r.contornos > 0)
        partes << QStringLiteral("o desenho apagado");
    if (r.plantaApagada)
        partes << QStringLiteral("a planta apagada");
    // The same reasoning as in the question: with no lots, drawing or plan in the summary, what
    // was cleaned were the marks.
    if (partes.isEmpty())
        partes << QStringLiteral("as marcas na planta apagadas");
    QString final = QStringLiteral("✅ Pronto: ") + partes.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (r.lotesMantidos > 0)
        final += QStringLiteral("\n\nFicaram %1 lote(s) com venda ou registro ligado.").arg(Fmt::inteiro(r.lotesMantidos));
    final += QStringLiteral("\n\nAgora: \"Importar lotes...\", \"Importar o desenho...\" e a planta em \"Planta e lotes...\".");
    TextoPuro::informar(pai, titulo, final);
    return true;
}
