/*
 * Lets the user check and send by hand the notices that are due or failed earlier, and offers this
 * once a day. ofertaDoDia passes its gates, marks the day as used in QSettings and turns the
 * pending and failed lists into text. mostrarOferta shows that text and, if accepted, calls
 * abrirPendentes, which fetches the lists again from Avisos. checagemDiaria runs both steps at
 * once, while another caller may keep the Oferta and show it later. In the window, a shared
 * Pendentes ties rows, check boxes and failures by index, and Avisos::enviar reports the result
 * through a callback.
 */
#include "avisos/AvisosView.h"
#include "comuns/Dinheiro.h"

#include "avisos/Avisos.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "lancamentos/Lancamentos.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// ofertaDoDia both reads and writes this key, with the day as ISO text. Renaming it would make the
// check run again on a day already used.
const QString kChaveDoDia = QStringLiteral("avisos/checagem_dia");
// Quantos motivos de falha a checagem diária lista um a um (o resto vai junto)
constexpr int kMotivosNaCaixa = 5;

// O que a janela dos pendentes guarda enquanto está aberta
struct Pendentes
{
    // Pending items first, then the items of falhas in the same order. The position is the table
    // row and also the index in marcas, so none of these lists may be sorted or trimmed alone.
    QList<Avisos::Item> linhas;
    // The boundary between the two groups in linhas, taken before the failures are appended.
    int quantosPendentes = 0;
    QList<Avisos::Falhado> falhas;
    QList<QCheckBox *> marcas;
    // The widget pointers here and in marcas own nothing: the dialog's widget tree deletes them,
    // so they must not be touched once the dialog is gone.
    QCheckBox *marcarTodos = nullptr;
    QPushButton *mandar = nullptr;
    QLabel *situacao = nullptr;
    // Set when a batch starts and not cleared afterwards, so one opening of the window sends at
    // most one batch.
    bool enviando = false;
    QString motivo;   // por que não dá para mandar agora (vazio: dá)
    QString semNivel; // a recusa do nível do usuário (vazio: ele pode mandar)

    // Recounts from the boxes themselves instead of keeping a running total, so it can be called
    // after any change. Avisos::rodando() is asked again on each call, while motivo and semNivel
    // keep what was found when the window opened.
    void atualizarBotaoMandar()
    {
        int k = 0;
        for (const QCheckBox *c : marcas)
            if (c->isChecked())
                ++k;
        mandar->setText(k >= 1 ? QStringLiteral("Mandar os marcados (%1)").arg(Fmt::inteiro(k)) : QStringLiteral("Mandar os marcados"));
        mandar->setEnabled(k >= 1 && !enviando && motivo.isEmpty() && semNivel.isEmpty() && !Avisos::rodando());
        const QSignalBlocker bloqueio(marcarTodos);
        marcarTodos->setChecked(k == marcas.size());
    }
};

// Any type other than "lembrete", even an empty one, gets the label for an open charge.
QString nomeDoTipo(const QString &tipo)
{
    return tipo == QLatin1String("lembrete") ? QStringLiteral("Lembrete do vencimento") : QStringLiteral("Cobrança em aberto");
}

// Both channels give "e-mail e WhatsApp", one gives its name alone, and none gives an empty cell.
QString canaisDoItem(const Avisos::Item &item)
{
    QStringList canais;
    if (item.porEmail)
        canais << QStringLiteral("e-mail");
    if (item.porWhatsApp)
        canais << QStringLiteral("WhatsApp");
    return canais.join(QStringLiteral(" e "));
}

// Vazio quando o usuário atual pode mandar avisos à mão (nível 2 em Cobranças); senão a recusa pronta
QString recusaDoNivel()
{
    QString erro;
    if (Usuarios::exigirNivel(QStringLiteral("cobrancas"), 2, &erro))
        return QString();
    return erro;
}

} // namespace

// Builds the lists, then the widgets, then the connections, and last sets the button state before
// running modally. The state is held by shared_ptr because the callback of a batch can outlive
// this call.
void AvisosView::abrirPendentes(QWidget *parent)
{
    auto p = std::make_shared<Pendentes>();
    p->linhas = Avisos::pendentes(Avisos::agora().date());
    p->quantosPendentes = int(p->linhas.size());
    // Must run before the loop below, while linhas still holds just the pending items.
    p->falhas = Avisos::falhadosParaMandar(p->linhas, 30);
    for (const Avisos::Falhado &f : p->falhas)
        p->linhas.append(f.item);

    QDialog dialogo(parent);
    dialogo.setWindowTitle(QStringLiteral("Avisos que sairiam agora"));
    dialogo.resize(980, 480);
    auto *lay = new QVBoxLayout(&dialogo);

    auto *resumo = new QLabel(&dialogo);
    resumo->setObjectName(QStringLiteral("resumoPendentes"));
    resumo->setWordWrap(true);
    lay->addWidget(resumo);

    p->marcarTodos = new QCheckBox(QStringLiteral("Marcar todos"), &dialogo);
    p->marcarTodos->setVisible(!p->linhas.isEmpty());
    lay->addWidget(p->marcarTodos);

    QTableWidget *tabela = novaTabela({QString(), QStringLiteral("Tipo"), QStringLiteral("Para"), QStringLiteral("Por"),
                                       QStringLiteral("Imóvel"), QStringLiteral("Mês"), QStringLiteral("Vencimento"),
                                       QStringLiteral("Valor")},
                                      &dialogo);
    tabela->setObjectName(QStringLiteral("tabelaPendentes"));
    tabela->setSelectionMode(QAbstractItemView::NoSelection);
    tabela->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(tabela, 1);

    p->situacao = new QLabel(&dialogo);
    p->situacao->setObjectName(QStringLiteral("situacaoPendentes"));
    p->situacao->setWordWrap(true);
    lay->addWidget(p->situacao);

    auto *botoes = new QDialogButtonBox(&dialogo);
    // ActionRole does not accept or close the dialog, so the window stays open to show the
    // progress and the result.
    p->mandar = botoes->addButton(QStringLiteral("Mandar os marcados"), QDialogButtonBox::ActionRole);
    QPushButton *fechar = botoes->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    QObject::connect(fechar, &QPushButton::clicked, &dialogo, &QDialog::reject);
    lay->addWidget(botoes);

    // O resumo
    if (p->linhas.isEmpty()) {
        resumo->setText(QStringLiteral("Hoje não há lembrete nem cobrança a mandar, e nenhum aviso ficou sem sair."));
    } else {
        QStringList partes;
        if (p->quantosPendentes > 0)
            partes << contagem(p->quantosPendentes, QStringLiteral("aviso está na vez"), QStringLiteral("avisos estão na vez"));
        if (!p->falhas.isEmpty())
            partes << contagem(int(p->falhas.size()), QStringLiteral("aviso falhou antes"),
                               QStringLiteral("avisos falharam antes"))
                          + QStringLiteral(" (\"falhou em\"; vão com o valor em aberto e o contato da ficha de hoje)");
        resumo->setText(partes.join(QStringLiteral("; ")) + QStringLiteral(". Desmarque quem não deve receber:"));
    }

    // As linhas
    tabela->setRowCount(int(p->linhas.size()));
    for (int r = 0; r < p->linhas.size(); ++r) {
        const Avisos::Item &item = p->linhas.at(r);
        auto *celula = new QWidget(tabela);
        auto *layCelula = new QHBoxLayout(celula);
        layCelula->setContentsMargins(6, 0, 6, 0);
        auto *marca = new QCheckBox(celula);
        // Ticked before any signal is connected, so filling the table does not trigger a recount
        // per row.
        marca->setChecked(true);
        layCelula->addWidget(marca, 0, Qt::AlignHCenter | Qt::AlignVCenter);
        tabela->setCellWidget(r, 0, celula);
        p->marcas.append(marca);

        auto *tipo = new QTableWidgetItem(nomeDoTipo(item.tipo));
        // Row r of the failed group maps back to falhas by subtracting the boundary: with 3
        // pending and 2 failed, row 4 reads falhas.at(1).
        if (r >= p->quantosPendentes) {
            const Avisos::Falhado &f = p->falhas.at(r - p->quantosPendentes);
            tipo->setText(tipo->text() + QStringLiteral(" (falhou em ") + f.quando + QLatin1Char(')'));
            tipo->setToolTip(TextoPuro::dica(f.detalhe.isEmpty() ? QStringLiteral("Não saiu na última tentativa.")
                                                 : QStringLiteral("Não saiu na última tentativa: ") + f.detalhe));
        }
        tabela->setItem(r, 1, tipo);
        tabela->setItem(r, 2, new QTableWidgetItem(item.nome));
        tabela->setItem(r, 3, new QTableWidgetItem(canaisDoItem(item)));
        tabela->setItem(r, 4, new QTableWidgetItem(item.imovel));
        tabela->setItem(r, 5, new QTableWidgetItem(Lancamentos::competenciaBr(item.competencia)));
        tabela->setItem(r, 6, new QTableWidgetItem(item.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
        auto *valor = new QTableWidgetItem(emReais(item.valor));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tabela->setItem(r, 7, valor);
    }
    ajustarColunas(tabela);

    p->motivo = Avisos::impedimento(true);
    p->semNivel = recusaDoNivel();
    if (!p->motivo.isEmpty() && !p->linhas.isEmpty())
        TextoPuro::rotulo(p->situacao, QStringLiteral("Não dá para mandar agora: ") + p->motivo);
    // The refusal by user level wins over the general impediment in the tooltip. The label above
    // shows the impediment either way, as long as there are rows.
    if (!p->semNivel.isEmpty())
        p->mandar->setToolTip(TextoPuro::dica(p->semNivel));
    else if (!p->motivo.isEmpty())
        p->mandar->setToolTip(TextoPuro::dica(p->motivo));
    else
        p->mandar->setToolTip(QStringLiteral("Manda os avisos marcados já, sem esperar a próxima rodada"));

    // A raw pointer is enough for these two handlers: they are tied to the dialog, which is
    // destroyed before p because it was declared after it.
    Pendentes *estado = p.get();
    for (QCheckBox *marca : std::as_const(p->marcas))
        QObject::connect(marca, &QCheckBox::toggled, &dialogo, [estado]() { estado->atualizarBotaoMandar(); });
    QObject::connect(p->marcarTodos, &QCheckBox::toggled, &dialogo, [estado](bool marcado) {
        for (QCheckBox *marca : std::as_const(estado->marcas)) {
            // Silences each box while it is set, so ticking 40 rows leads to one recount after the
            // loop, not 40.
            const QSignalBlocker bloqueio(marca);
            marca->setChecked(marcado);
        }
        estado->atualizarBotaoMandar();
    });

    // Turns null when the dialog is destroyed. It is tested after the question box, which runs its
    // own event loop, and again when the sending ends.
    QPointer<QDialog> guarda(&dialogo);
    QObject::connect(p->mandar, &QPushButton::clicked, &dialogo, [p, guarda]() {
        QList<Avisos::Item> itens;
        for (int r = 0; r < p->marcas.size(); ++r)
            if (p->marcas.at(r)->isChecked())
                itens.append(p->linhas.at(r));
        if (itens.isEmpty())
            return;
        const QString pergunta = itens.size() == 1
                                     ? QStringLiteral("Mandar o aviso marcado agora?")
                                     : QStringLiteral("Mandar os %1 avisos marcados agora?").arg(Fmt::inteiro(itens.size()));
        // "No" is the default button, so a stray Enter does not send anything.
        if (TextoPuro::perguntar(guarda, QStringLiteral("Avisos"), pergunta, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No)
            != QMessageBox::Yes)
            return;
        if (!guarda)
            return;
        // Goes before the refresh, which reads it to disable the button. The boxes are locked too,
        // so the ticks on screen keep matching the batch handed over.
        p->enviando = true;
        p->atualizarBotaoMandar();
        for (QCheckBox *marca : std::as_const(p->marcas))
            marca->setEnabled(false);
        p->marcarTodos->setEnabled(false);
        p->situacao->setText(QStringLiteral("⏳ Mandando..."));
        // The captured p keeps the state alive, but not the widgets it points to, hence the guarda
        // test before situacao is written.
        Avisos::enviar(itens, [p, guarda](int enviados, int falhas) {
            if (!guarda)
                return;
            if (falhas > 0)
                p->situacao->setText(contagem(enviados, QStringLiteral("enviado"), QStringLiteral("enviados"))
                                     + QStringLiteral("; ")
                                     + contagem(falhas, QStringLiteral("com problema"), QStringLiteral("com problema"))
                                     + QStringLiteral(" (veja em \"Avisos enviados\")."));
            else
                p->situacao->setText(QStringLiteral("✅ ")
                                     + contagem(enviados, QStringLiteral("aviso enviado."),
                                                QStringLiteral("avisos enviados.")));
        });
    });

    p->atualizarBotaoMandar();
    dialogo.exec();
}

// The gates come before the day is recorded, so a call refused by hour, running batch, impediment
// or user level leaves the day free for a later one. Past that point an empty result still uses up
// the day.
AvisosView::Oferta AvisosView::ofertaDoDia()
{
    const QDateTime agora = Avisos::agora();
    const int hora = agora.time().hour();
    // A checagem vai das 8h às 20h59 (os avisos saem a partir das 7h)
    if (hora < 8 || hora > 20)
        return {};
    if (Avisos::rodando())
        return {};
    if (!Avisos::impedimento(false).isEmpty())
        return {};
    // Quem não pode mandar à mão não recebe a oferta; o dia fica para quem pode
    if (!recusaDoNivel().isEmpty())
        return {};
    const QDate hoje = agora.date();
    const QString hojeIso = hoje.toString(Qt::ISODate);
    QSettings memoria;
    // A missing key reads as an empty string, which differs from today, so the first run goes
    // ahead.
    if (memoria.value(kChaveDoDia).toString() == hojeIso)
        return {};
    // Antes de contar: o dia fica usado, aconteça o que acontecer depois
    memoria.setValue(kChaveDoDia, hojeIso);
    // Writes the day out now instead of leaving it to Qt's later flush, so it is already stored if
    // the program ends abruptly.
    memoria.sync();

    const QList<Avisos::Item> pendentes = Avisos::pendentes(hoje);
    const QList<Avisos::Falhado> falhas = Avisos::falhadosParaMandar(pendentes, 30);
    if (pendentes.isEmpty() && falhas.isEmpty())
        return {};

    QStringList partes;
    if (!pendentes.isEmpty())
        partes << (pendentes.size() == 1 ? QStringLiteral("1 aviso não foi enviado")
                                         : QStringLiteral("%1 avisos não foram enviados").arg(Fmt::inteiro(pendentes.size())));
    if (!falhas.isEmpty())
        partes << (falhas.size() == 1 ? QStringLiteral("1 aviso falhou")
                                      : QStringLiteral("%1 avisos falharam").arg(Fmt::inteiro(falhas.size())));

    // Por que falharam, juntadas pelo motivo; quando todos os motivos ainda valem, mandar de novo falharia
    // igual: a caixa diz o que resolver antes e não oferece o reenvio como o caminho certo
    QString informativo;
    // Decides the wording here and the default button in mostrarOferta. With 4 pending and 2
    // failures whose reasons persist without impedeTudo it stays false; with no pending items, the
    // same 2 failures make it true.
    bool resolverAntes = false;
    if (!falhas.isEmpty()) {
        const QList<Avisos::MotivoDasFalhas> motivos = Avisos::motivosDasFalhas(falhas);
        QStringList linhas;
        QStringList resolver;
        bool todosPersistem = true;
        bool algumImpedeTudo = false;
        // Motivos demais: os primeiros um a um, o resto numa linha só
        const qsizetype umAUm = motivos.size() > kMotivosNaCaixa ? kMotivosNaCaixa - 1 : motivos.size();
        // Counts notices, not reasons. Five reasons fill five lines; with six, counting 3, 2, 2,
        // 1, 1 and 1, the first four are listed and the last two become a single line with 2, so
        // the box keeps to kMotivosNaCaixa lines.
        int outros = 0;
        for (qsizetype i = 0; i < motivos.size(); ++i) {
            const Avisos::MotivoDasFalhas &m = motivos.at(i);
            // Runs for every reason, including those folded into the last line, so the limit on
            // lines does not change the verdict or hide something to resolve.
            todosPersistem = todosPersistem && m.persiste;
            if (m.persiste && m.impedeTudo)
                algumImpedeTudo = true;
            // Two reasons can share the same remedy, which is then listed once.
            if (m.persiste && !m.resolver.isEmpty() && !resolver.contains(m.resolver))
                resolver << m.resolver;
            if (i < umAUm)
                linhas << QStringLiteral("• ") + Fmt::inteiro(m.quantos) + QStringLiteral(": ") + m.texto;
            else
                outros += m.quantos;
        }
        if (outros > 0)
            linhas << QStringLiteral("• %1: outros motivos (veja em \"Avisos enviados\")").arg(Fmt::inteiro(outros));
        // Os que estão na vez saem mesmo assim, a não ser que nada possa sair deste computador
        resolverAntes = todosPersistem && (pendentes.isEmpty() || algumImpedeTudo);
        informativo = QStringLiteral("Por que falharam:\n") + linhas.join(QLatin1Char('\n'));
        // The opening follows the verdict: nothing worth resending yet, all failures stuck while
        // the pending ones can go, or just some of the failures stuck.
        if (!resolver.isEmpty()) {
            QString antes = QStringLiteral("Alguns só vão sair depois que você resolver:");
            if (resolverAntes)
                antes = QStringLiteral("Mandar de novo agora falharia igual. Antes, resolva:");
            else if (todosPersistem)
                antes = QStringLiteral("Os que falharam só vão sair depois que você resolver:");
            informativo += QStringLiteral("\n\n") + antes + QStringLiteral("\n• ") + resolver.join(QStringLiteral("\n• "));
        }
        informativo += QStringLiteral("\n\n");
    }
    informativo += resolverAntes ? QStringLiteral("A lista continua em \"Ver a lista\", se quiser conferir.")
                                 : QStringLiteral("Deseja reenviar agora? (Antes de mandar, você confere a lista.)");

    Oferta oferta;
    oferta.titulo = QStringLiteral("Avisos aos inquilinos e condôminos");
    // At least one list has items here, so this text is not empty. That matters because vazia()
    // tests this field alone.
    oferta.texto = partes.join(QStringLiteral(", ")) + QLatin1Char('.');
    oferta.informativo = informativo;
    oferta.resolverAntes = resolverAntes;
    return oferta;
}

void AvisosView::checagemDiaria(QWidget *parent)
{
    const Oferta oferta = ofertaDoDia();
    if (!oferta.vazia())
        mostrarOferta(parent, oferta);
}

// Shows the texts as they were prepared, without checking again. If time has passed, the window
// opened from here may list other totals than the box did.
void AvisosView::mostrarOferta(QWidget *parent, const Oferta &oferta)
{
    QMessageBox caixa(QMessageBox::Warning, oferta.titulo, oferta.texto, QMessageBox::NoButton, parent);
    TextoPuro::prepararCaixa(&caixa);
    caixa.setInformativeText(oferta.informativo);
    QPushButton *ver = caixa.addButton(oferta.resolverAntes ? QStringLiteral("Ver a lista") : QStringLiteral("Ver e reenviar"),
                                       QMessageBox::AcceptRole);
    QPushButton *agoraNao = caixa.addButton(QStringLiteral("Agora não"), QMessageBox::RejectRole);
    // Enter follows the advice in the text: it declines when something must be resolved first, and
    // opens the list otherwise.
    caixa.setDefaultButton(oferta.resolverAntes ? agoraNao : ver);
    caixa.exec();
    if (caixa.clickedButton() == ver)
        abrirPendentes(parent);
}

QString AvisosView::contagem(int n, const QString &singular, const QString &plural)
{
    return Fmt::contagem(n, singular, plural);
}

QString AvisosView::emReais(double valor) { return Dinheiro::reais(valor); }

// The table belongs to parent, and the number of legends fixes the columns: the eight passed by
// abrirPendentes give the indexes 0 to 7 it fills. Rows have to be created with setRowCount before
// any cell is set.
QTableWidget *AvisosView::novaTabela(const QStringList &legendas, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(legendas.size()), parent);
    t->setHorizontalHeaderLabels(legendas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}
