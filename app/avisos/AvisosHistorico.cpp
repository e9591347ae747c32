// A janela "Avisos enviados" da caixa dos avisos: o registro (os mais novos primeiro) com o "Mandar de novo"
// de uma linha, e os que falharam nos últimos 30 dias, marcados e mandados juntos.
#include "avisos/AvisosConfigBox.h"

#include "avisos/Avisos.h"
#include "avisos/AvisosView.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kMandarDeNovo = QStringLiteral("Mandar de novo");
const QString kMandarSelecionados = QStringLiteral("Mandar os selecionados");
const QString kSaindo = QStringLiteral("Há avisos saindo agora. Espere um pouco e tente de novo.");
const QString kTooltipSelecionados =
    QStringLiteral("Manda de novo os avisos marcados, cada um pelo seu canal, com os dados de hoje (o e-mail/celular da "
                   "ficha da pessoa e o valor ainda em aberto)");
const QString kTooltipDeNovo =
    QStringLiteral("Manda outra vez o aviso da linha escolhida, pelo mesmo canal, com os dados de hoje (o "
                   "e-mail/celular da ficha da pessoa e o valor ainda em aberto)");

// Only lembrete is tested; whatever else is in the column reads as a charge.
QString nomeDoTipo(const QString &tipo)
{
    return tipo == QLatin1String("lembrete") ? QStringLiteral("Lembrete do vencimento") : QStringLiteral("Cobrança em aberto");
}

// Keeps the window and its state for one opening. Table row r corresponds to m_linhas[r] and, with
// the failures filter on, to m_falhas[r] as well; preencherHistorico rebuilds them together, and
// the sending methods use the row number as the index. The buttons are derived from this state by
// atualizarBotoesHistorico, which has to run after each refill.
class Historico
{
public:
    explicit Historico(QWidget *parent) : m_dialogo(new QDialog(parent)) {}
    // The dialog goes before the members do. Its handlers capture this and use the dialog as
    // context, so deleting it disconnects them while the object is still whole.
    ~Historico() { delete m_dialogo.data(); }

    void montar();
    void rodar() { m_dialogo->exec(); }

private:
    // The check box itself is the mode, so there is no second flag to keep in step with it.
    bool soFalhas() const { return m_modo->isChecked(); }
    void preencherHistorico();
    void atualizarBotoesHistorico();
    QList<int> linhasMarcadas() const;
    void mandarSelecionados();
    void mandarDeNovo();

    // The dialog has a parent that could destroy it first; the pointer then becomes null and the
    // delete in the destructor has no effect.
    QPointer<QDialog> m_dialogo;
    QLabel *m_topo = nullptr;
    QCheckBox *m_modo = nullptr;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_situacao = nullptr;
    QCheckBox *m_todos = nullptr;
    QPushButton *m_selecionados = nullptr;
    QPushButton *m_deNovo = nullptr;

    QList<Avisos::Registro> m_linhas;
    // Loaded in both modes: even with the filter off, it supplies the number shown beside the
    // check box.
    QList<Avisos::Problema> m_falhas;
    // True from the confirmation of a send until its callback, and keeps the sending buttons off
    // in between.
    bool m_enviando = false;
    QString m_semNivel; // a recusa do nível do usuário (vazio: ele pode mandar)
    // Vivo enquanto a janela existe: as respostas do envio que chegam depois dela não tocam em nada
    std::shared_ptr<Historico *> m_eu = std::make_shared<Historico *>(this);
};

void Historico::montar()
{
    QDialog *d = m_dialogo;
    d->setWindowTitle(QStringLiteral("Avisos enviados"));
    d->resize(980, 520);
    auto *lay = new QVBoxLayout(d);

    m_topo = new QLabel(d);
    m_topo->setObjectName(QStringLiteral("topoHistorico"));
    m_topo->setWordWrap(true);
    m_topo->setTextFormat(Qt::RichText);
    lay->addWidget(m_topo);

    m_modo = new QCheckBox(QStringLiteral("Só os que falharam"), d);
    m_modo->setToolTip(QStringLiteral("Mostra, dos últimos 30 dias, a última tentativa de cada cobrança, pessoa e canal "
                                      "que\nfalhou e que nenhum envio depois resolveu. Com ela marcada, dá para escolher "
                                      "quais\nmandar de novo (com os dados de hoje)."));
    lay->addWidget(m_modo);

    m_tabela = AvisosView::novaTabela({QStringLiteral("Quando"), QStringLiteral("Tipo"), QStringLiteral("Para"),
                                       QStringLiteral("Por"), QStringLiteral("Mês"), QStringLiteral("Valor"),
                                       QStringLiteral("Situação")},
                                      d);
    m_tabela->setObjectName(QStringLiteral("tabelaHistorico"));
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    // A situação (a causa da falha e o que fazer) aparece inteira: quebra na largura da coluna e a linha cresce
    m_tabela->setWordWrap(true);
    m_tabela->setTextElideMode(Qt::ElideNone);
    m_tabela->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lay->addWidget(m_tabela, 1);

    m_situacao = new QLabel(d);
    m_situacao->setObjectName(QStringLiteral("situacaoHistorico"));
    m_situacao->setWordWrap(true);
    lay->addWidget(m_situacao);

    auto *linha = new QHBoxLayout;
    m_todos = new QCheckBox(QStringLiteral("Selecionar todos"), d);
    m_todos->setToolTip(QStringLiteral("Marca (ou desmarca) todos os avisos da lista que dá para mandar de novo."));
    linha->addWidget(m_todos);
    auto *botoes = new QDialogButtonBox(d);
    m_selecionados = botoes->addButton(kMandarSelecionados, QDialogButtonBox::ActionRole);
    m_deNovo = botoes->addButton(kMandarDeNovo, QDialogButtonBox::ActionRole);
    QPushButton *fechar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    QObject::connect(fechar, &QPushButton::clicked, d, &QDialog::reject);
    linha->addWidget(botoes, 1);
    lay->addLayout(linha);

    // Sem o nível de mandar em Cobranças, os dois botões ficam desligados e dizem por quê
    m_semNivel = [] {
        QString erro;
        return Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, &erro) ? QString() : erro;
    }();
    m_selecionados->setToolTip(m_semNivel.isEmpty() ? kTooltipSelecionados : m_semNivel);
    m_deNovo->setToolTip(m_semNivel.isEmpty() ? kTooltipDeNovo : m_semNivel);

    QObject::connect(m_tabela, &QTableWidget::itemSelectionChanged, d, [this]() { atualizarBotoesHistorico(); });
    // The check marks live in column 2, so a change in another column cannot alter the count on
    // the button.
    QObject::connect(m_tabela, &QTableWidget::itemChanged, d, [this](QTableWidgetItem *item) {
        if (item->column() == 2)
            atualizarBotoesHistorico();
    });
    QObject::connect(m_modo, &QCheckBox::toggled, d, [this]() {
        // The message spoke of the previous list. The table is refilled before the buttons are
        // recalculated, because they count the marks in it.
        m_situacao->clear();
        preencherHistorico();
        atualizarBotoesHistorico();
    });
    QObject::connect(m_todos, &QCheckBox::toggled, d, [this](bool marcado) {
        {
            // With the table's signals blocked, the buttons are recalculated once at the end and
            // not at each row. Rows without the checkable flag are skipped, so "all" means all
            // those that can be sent.
            const QSignalBlocker bloqueio(m_tabela);
            for (int r = 0; r < m_tabela->rowCount(); ++r) {
                QTableWidgetItem *para = m_tabela->item(r, 2);
                if (para && (para->flags() & Qt::ItemIsUserCheckable))
                    para->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
            }
        }
        atualizarBotoesHistorico();
    });
    QObject::connect(m_selecionados, &QPushButton::clicked, d, [this]() { mandarSelecionados(); });
    QObject::connect(m_deNovo, &QPushButton::clicked, d, [this]() { mandarDeNovo(); });

    preencherHistorico();
    atualizarBotoesHistorico();
}

void Historico::preencherHistorico()
{
    // Read again at each refill, in either mode, so that the number on the check box follows the
    // result of the last send.
    m_falhas = Avisos::problemas(30);
    m_modo->setText(QStringLiteral("Só os que falharam (%1)").arg(Fmt::inteiro(m_falhas.size())));
    const bool falhas = soFalhas();
    m_linhas.clear();
    if (falhas) {
        for (const Avisos::Problema &p : std::as_const(m_falhas))
            m_linhas.append(p.registro);
        m_topo->setText(m_linhas.isEmpty()
                            ? QStringLiteral("Nenhum aviso falhou nos últimos 30 dias.")
                            : QStringLiteral("Os avisos que falharam nos últimos 30 dias. Marque os que devem ir de novo "
                                             "e clique em <b>Mandar os selecionados</b>."));
    } else {
        // Na ordem do registro (o mais novo primeiro): a tentativa que acabou de sair é a primeira linha
        m_linhas = Avisos::historico(500);
        m_topo->setText(m_linhas.isEmpty()
                            ? QStringLiteral("Nenhum aviso foi mandado ainda.")
                            : QStringLiteral("Os últimos avisos (os mais novos primeiro). A pessoa diz que não recebeu? "
                                             "Escolha a linha e clique em <b>Mandar de novo</b>."));
    }

    // While signals are blocked, neither the marks being set nor the selection lost in
    // setRowCount(0) reaches the handlers; that is why each caller follows with
    // atualizarBotoesHistorico. Emptying the table also discards the marks, so every row starts
    // unmarked after a refill.
    const QSignalBlocker bloqueio(m_tabela);
    m_tabela->setRowCount(0);
    m_tabela->setRowCount(int(m_linhas.size()));
    for (int r = 0; r < m_linhas.size(); ++r) {
        const Avisos::Registro &reg = m_linhas.at(r);
        // Same format used when the log row is written. A text that cannot be read gives an empty
        // cell.
        const QDateTime quando = QDateTime::fromString(reg.dataHora, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_tabela->setItem(r, 0, new QTableWidgetItem(quando.isValid() ? quando.toString(QStringLiteral("dd/MM/yyyy HH'h'mm"))
                                                                      : QString()));
        m_tabela->setItem(r, 1, new QTableWidgetItem(nomeDoTipo(reg.tipo)));
        // Só a linha que dá para mandar de novo tem a marca (o item do Qt nasce marcável)
        auto *para = new QTableWidgetItem(reg.nome);
        para->setFlags(para->flags() & ~Qt::ItemIsUserCheckable);
        para->setToolTip(TextoPuro::dica(reg.destino));
        if (falhas && r < m_falhas.size()) {
            const Avisos::Problema &p = m_falhas.at(r);
            if (p.podeMandar) {
                para->setFlags(para->flags() | Qt::ItemIsUserCheckable);
                para->setCheckState(Qt::Unchecked);
                para->setToolTip(TextoPuro::dica(reg.destino + QStringLiteral("\nPode mandar de novo.")));
            } else {
                para->setToolTip(TextoPuro::dica(reg.destino + QStringLiteral("\nNão dá para mandar de novo: ") + p.motivo));
            }
        }
        m_tabela->setItem(r, 2, para);
        m_tabela->setItem(r, 3, new QTableWidgetItem(reg.canal == QLatin1String("email") ? QStringLiteral("e-mail")
                                                                                          : QStringLiteral("WhatsApp")));
        m_tabela->setItem(r, 4, new QTableWidgetItem(Lancamentos::competenciaBr(reg.competencia)));
        auto *valor = new QTableWidgetItem(AvisosView::emReais(reg.valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_tabela->setItem(r, 5, valor);
        // On success the recorded detail is shown as it is, for example "Saiu com o PIX"; on
        // failure the text is built from the cause, with the detail passed along.
        const QString resultado = reg.sucesso ? reg.detalhe : Avisos::textoDaFalha(reg.causa, reg.detalhe);
        auto *situacao = new QTableWidgetItem(reg.sucesso ? QStringLiteral("✅ Saiu ") + resultado
                                                          : QStringLiteral("❌ ") + resultado);
        situacao->setForeground(QColor(reg.sucesso ? QStringLiteral("#2f9e44") : QStringLiteral("#d64545")));
        situacao->setToolTip(TextoPuro::dica(resultado));
        m_tabela->setItem(r, 6, situacao);
    }
    ajustarColunas(m_tabela);
}

QList<int> Historico::linhasMarcadas() const
{
    QList<int> linhas;
    if (!soFalhas())
        return linhas;
    // The second limit guarantees that each number returned is a valid index in m_falhas, which
    // mandarSelecionados reads without checking again.
    for (int r = 0; r < m_tabela->rowCount() && r < m_falhas.size(); ++r) {
        const QTableWidgetItem *para = m_tabela->item(r, 2);
        if (para && (para->flags() & Qt::ItemIsUserCheckable) && para->checkState() == Qt::Checked)
            linhas.append(r);
    }
    return linhas;
}

void Historico::atualizarBotoesHistorico()
{
    const bool falhas = soFalhas();
    // k is how many are marked and p, counted next, how many could be. p comes from m_falhas and
    // exists in both modes, while k is 0 with the filter off.
    const int k = int(linhasMarcadas().size());
    int p = 0;
    for (const Avisos::Problema &f : std::as_const(m_falhas))
        if (f.podeMandar)
            ++p;
    // rodando() also covers a pass started outside this window. It is read only at this moment, so
    // the sending methods test it again on the click.
    const bool podeMandar = !m_enviando && m_semNivel.isEmpty() && !Avisos::rodando();

    m_deNovo->setVisible(!falhas);
    const int atual = BuscaNaLista::linhaSelecionada(m_tabela);
    m_deNovo->setEnabled(podeMandar && atual >= 0 && atual < m_linhas.size());

    m_selecionados->setVisible(falhas);
    m_selecionados->setText(k >= 1 ? QStringLiteral("Mandar os selecionados (%1)").arg(Fmt::inteiro(k)) : kMandarSelecionados);
    m_selecionados->setEnabled(k >= 1 && podeMandar);

    m_todos->setVisible(falhas);
    m_todos->setEnabled(!m_enviando && p > 0);
    // Without the blocker, setChecked would fire toggled and rewrite every mark: with 4 of 4
    // marked, unmarking one turns this box off, and the handler would then clear the other 3. The
    // test p > 0 keeps the box off when nothing can be sent, where k and p are both 0.
    const QSignalBlocker bloqueio(m_todos);
    m_todos->setChecked(p > 0 && k == p);
}

void Historico::mandarSelecionados()
{
    const QList<int> linhas = linhasMarcadas();
    if (linhas.isEmpty())
        return;
    QDialog *d = m_dialogo;
    const QString motivo = Avisos::impedimento(true);
    // Checked here in order to show the reason: enviar would refuse for the same cause, but its
    // callback receives only 0 and 0.
    if (!motivo.isEmpty()) {
        TextoPuro::informar(d, kMandarSelecionados, QStringLiteral("Não dá para mandar agora: ") + motivo);
        return;
    }
    if (Avisos::rodando()) {
        TextoPuro::informar(d, kMandarSelecionados, kSaindo);
        return;
    }
    // The items are copied before the question opens, so what is sent is exactly what the question
    // listed, whatever happens to m_falhas while the box is open.
    QList<Avisos::Item> itens;
    QStringList resumo;
    for (int r : linhas) {
        const Avisos::Item &item = m_falhas.at(r).item;
        itens.append(item);
        resumo << QStringLiteral("• %1 de %2 para %3, por %4: %5")
                      .arg(nomeDoTipo(item.tipo), Lancamentos::competenciaBr(item.competencia), item.nome,
                           item.porEmail ? QStringLiteral("e-mail") : QStringLiteral("WhatsApp"),
                           AvisosView::emReais(item.valor));
    }
    QMessageBox pergunta(QMessageBox::Question, kMandarSelecionados,
                         itens.size() == 1 ? QStringLiteral("Mandar de novo o aviso marcado?")
                                           : QStringLiteral("Mandar de novo os %1 avisos marcados?").arg(Fmt::inteiro(itens.size())),
                         QMessageBox::NoButton, d);
    TextoPuro::prepararCaixa(&pergunta);
    pergunta.setInformativeText(resumo.join(QLatin1Char('\n'))
                                + QStringLiteral("\n\nVão com o valor em aberto de hoje e o contato da ficha da pessoa. "
                                                 "O lembrete que já venceu sai como cobrança."));
    QPushButton *mandar = pergunta.addButton(QStringLiteral("Mandar"), QMessageBox::AcceptRole);
    pergunta.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    pergunta.exec();
    // Any outcome other than this button cancels, including Esc and closing the box.
    if (pergunta.clickedButton() != mandar)
        return;

    // Has to come before enviar, which on a refusal runs the callback before returning. Set
    // afterwards, it would stay true and the buttons would remain off.
    m_enviando = true;
    atualizarBotoesHistorico();
    m_situacao->setText(QStringLiteral("⏳ Mandando..."));
    std::weak_ptr<Historico *> eu = m_eu;
    Avisos::enviar(itens, [eu](int enviados, int falhas) {
        const auto vivo = eu.lock();
        if (!vivo)
            return;
        Historico *h = *vivo;
        h->m_enviando = false;
        // The numbers count notices: with 3 marked and 1 failing, the callback receives 2 and 1,
        // and the text mentions both.
        if (falhas > 0)
            h->m_situacao->setText(
                AvisosView::contagem(enviados, QStringLiteral("enviado"), QStringLiteral("enviados")) + QStringLiteral("; ")
                + AvisosView::contagem(falhas, QStringLiteral("não saiu de novo (continua na lista)."),
                                       QStringLiteral("não saíram de novo (continuam na lista).")));
        else
            h->m_situacao->setText(QStringLiteral("✅ ")
                                   + AvisosView::contagem(enviados, QStringLiteral("aviso enviado."),
                                                          QStringLiteral("avisos enviados.")));
        // At the end of a pass rodando() is already false, so the buttons can come back on. The
        // refill comes first because the marks they count belong to the new list; a notice that
        // failed again has to be marked again.
        h->preencherHistorico();
        h->atualizarBotoesHistorico();
    });
}

void Historico::mandarDeNovo()
{
    const int linha = BuscaNaLista::linhaSelecionada(m_tabela);
    if (linha < 0 || linha >= m_linhas.size())
        return;
    // A copy, so that the row stays valid whatever happens to m_linhas while the dialogs below are
    // open.
    const Avisos::Registro r = m_linhas.at(linha);
    QDialog *d = m_dialogo;
    const QString motivo = Avisos::impedimento(true);
    if (!motivo.isEmpty()) {
        TextoPuro::informar(d, kMandarDeNovo, QStringLiteral("Não dá para mandar agora: ") + motivo);
        return;
    }
    if (Avisos::rodando()) {
        TextoPuro::informar(d, kMandarDeNovo, kSaindo);
        return;
    }
    Avisos::Item item;
    QString porque;
    // The row is only the starting point: item comes back with today's contact and amount, and
    // possibly with another type, and the two warnings further down compare it with r. On false,
    // porque holds the reason shown to the user.
    if (!Avisos::avisoParaMandarDeNovo(r, &item, &porque)) {
        TextoPuro::informar(d, kMandarDeNovo, porque);
        return;
    }

    const QString contato = item.porEmail ? item.email : item.whatsapp;
    // The box reads HTML, so the texts that come from records are escaped; a name with < would
    // otherwise be taken for markup. The seven values go in a single arg call, which replaces them
    // in one pass: a name containing %5 stays as written.
    QString texto = QStringLiteral("Mandar de novo %1 de <b>%2</b> para <b>%3</b>, por %4 (<b>%5</b>)?<br><br>Valor em "
                                   "aberto hoje: <b>%6</b> (vencimento %7).")
                        .arg(item.tipo == QLatin1String("lembrete") ? QStringLiteral("o lembrete")
                                                                    : QStringLiteral("a cobrança"),
                             Lancamentos::competenciaBr(item.competencia).toHtmlEscaped(), item.nome.toHtmlEscaped(),
                             item.porEmail ? QStringLiteral("e-mail") : QStringLiteral("WhatsApp"),
                             contato.toHtmlEscaped(), AvisosView::emReais(item.valor),
                             item.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
    // A lembrete whose due date has passed since then comes back as cobranca, and the user learns
    // of the change before confirming.
    if (item.tipo != r.tipo)
        texto += QStringLiteral("<br><br>Como o vencimento já passou, sai como <b>cobrança</b> (com o PIX), não como "
                                "lembrete.");
    // A row recorded without a destino gives no warning, since there is nothing to compare.
    if (!r.destino.isEmpty() && r.destino != contato)
        texto += QStringLiteral("<br><br>Atenção: o %1 mudou na ficha da pessoa (antes: %2).")
                     .arg(item.porEmail ? QStringLiteral("e-mail") : QStringLiteral("celular"), r.destino.toHtmlEscaped());
    if (TextoPuro::caixaHtml(d, QMessageBox::Question, kMandarDeNovo, texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;

    // Raised before the call for the same reason as in mandarSelecionados: a refusal answers at
    // once.
    m_enviando = true;
    atualizarBotoesHistorico();
    m_situacao->setText(QStringLiteral("⏳ Mandando..."));
    std::weak_ptr<Historico *> eu = m_eu;
    // With a single item, enviados alone decides, as it is 1 or 0. If WhatsApp is not configured
    // and the e-mail takes over, the send leaves two log rows, and the result shown is that of the
    // item as a whole.
    Avisos::enviar({item}, [eu](int enviados, int) {
        const auto vivo = eu.lock();
        if (!vivo)
            return;
        Historico *h = *vivo;
        h->m_enviando = false;
        h->m_situacao->setText(enviados > 0 ? QStringLiteral("✅ Aviso mandado de novo (está na primeira linha).")
                                            : QStringLiteral("❌ Não saiu: veja o motivo na primeira linha."));
        // The refill brings the new attempt to the first row, the one the message points to.
        h->preencherHistorico();
        h->atualizarBotoesHistorico();
    });
}

} // namespace

void AvisosConfigBox::verHistorico()
{
    // Lives on the stack while exec holds this call. Closing the window during a send does not
    // stop the send, which belongs to the Executor: m_eu expires, the callback returns without
    // touching the window, and the results remain in the log for the next opening.
    Historico janela(this);
    janela.montar();
    janela.rodar();
}
