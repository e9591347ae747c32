/*
 * Builds the settings box for the automatic notices and the PIX validity, and carries its values
 * between the widgets and the saved configuration. atualizar() loads the saved values with signals
 * held back, so mudou is emitted only for changes made in the widgets. On saving, valores() turns
 * the widgets into a text map, and gravar() parses that map, writes it through Avisos and
 * Cobrancas and then reloads the box. The status line is worked out from the saved configuration,
 * not from what is being edited.
 */
#include "avisos/AvisosConfigBox.h"

#include "avisos/Avisos.h"
#include "avisos/AvisosContato.h"
#include "avisos/AvisosView.h"
#include "avisos/TesteAvisoTarvelo.h"
#include "comum/avisos/TesteAvisoDialog.h"
#include "comuns/SufixoDaContagem.h"
#include "comuns/TextoPuro.h"
#include "lancamentos/Cobrancas.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// These keys exist only in the map that valores() fills and gravar() reads; Avisos::salvarConfig
// receives a Config, not the map.
const QString kAtivo = QStringLiteral("#avisos_ativo");
const QString kLembrete = QStringLiteral("#avisos_lembrete");
const QString kCobranca = QStringLiteral("#avisos_cobranca");
const QString kPix = QStringLiteral("#pix_validade");

// Número decimal do mapa; 0 quando falta, não é número ou não cabe em 32 bits
int inteiroDoMapa(const QMap<QString, QString> &valores, const QString &chave)
{
    // Base 10 is fixed, so "010" gives 10. Callers can't tell a bad number from a real 0, and for
    // the day counts 0 means that kind of notice is not sent.
    bool ok = false;
    const int n = valores.value(chave).toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

AvisosConfigBox::AvisosConfigBox(QWidget *parent)
    : QGroupBox(QStringLiteral("Avisos aos inquilinos e condôminos"), parent)
{
    auto *lay = new QVBoxLayout(this);

    auto *explicacao = new QLabel(
        QStringLiteral("O tarvelo avisa sozinho quem paga, por <b>e-mail</b> e <b>WhatsApp</b> (como marcado no "
                       "cadastro de cada pessoa): um <b>lembrete</b> antes do vencimento e a <b>cobrança</b> do que "
                       "venceu e está em aberto. Os avisos saem das 7h às 21h, ao abrir o programa e a cada 30 "
                       "minutos. O valor do aviso é o valor em aberto, sem multa nem juros."),
        this);
    explicacao->setTextFormat(Qt::RichText);
    explicacao->setWordWrap(true);
    lay->addWidget(explicacao);

    auto *form = new QFormLayout;
    m_ativo = new QCheckBox(QStringLiteral("Mandar os avisos"), this);
    m_ativo->setObjectName(QStringLiteral("avisosAtivo"));
    m_ativo->setToolTip(QStringLiteral("Liga ou desliga todos os avisos automáticos"));
    form->addRow(m_ativo);

    m_lembrete = new QSpinBox(this);
    m_lembrete->setObjectName(QStringLiteral("avisosLembrete"));
    // The same 0..15 that Avisos::salvarConfig clamps to, so a value picked here is stored
    // unchanged. The 0..30 of the charges below follows the same rule; change both sides together.
    m_lembrete->setRange(0, 15);
    m_lembrete->setSuffix(QStringLiteral(" dia(s) antes do vencimento"));
    // At the minimum, 0, Qt shows this text in place of the number, prefix and suffix, so the
    // field never reads "0 dias".
    m_lembrete->setSpecialValueText(QStringLiteral("não mandar lembrete"));
    form->addRow(QStringLiteral("Lembrete:"), m_lembrete);

    m_cobranca = new QSpinBox(this);
    m_cobranca->setObjectName(QStringLiteral("avisosCobranca"));
    m_cobranca->setRange(0, 30);
    m_cobranca->setPrefix(QStringLiteral("no dia seguinte ao vencimento e, depois, a cada "));
    m_cobranca->setSuffix(QStringLiteral(" dia(s)"));
    m_cobranca->setSpecialValueText(QStringLiteral("não mandar cobrança"));
    form->addRow(QStringLiteral("Cobrança:"), m_cobranca);

    m_pix = new QSpinBox(this);
    m_pix->setObjectName(QStringLiteral("avisosPix"));
    m_pix->setRange(0, 365);
    m_pix->setPrefix(QStringLiteral("até "));
    // This field gets its singular and plural endings here, which is why sufixosDosDias() deals
    // only with the other two.
    SufixoDaContagem::ligar(m_pix, QStringLiteral(" dia depois do vencimento"), QStringLiteral(" dias depois do vencimento"));
    m_pix->setSpecialValueText(QStringLiteral("só até o dia do vencimento"));
    m_pix->setToolTip(
        QStringLiteral("Vale para o PIX com baixa automática.\n\n"
                       "Depois do vencimento, o mesmo PIX continua valendo por este prazo, já com a multa e os juros "
                       "do contrato calculados no dia do pagamento.\n\n"
                       "Passado o prazo sem pagamento, o PIX é apagado no banco e a cobrança fica \"PIX vencido sem "
                       "pagamento\" (o aluguel continua em aberto). Aí o inquilino paga pelo link pessoal do portal, "
                       "em \"Pagar aluguel em atraso\": um PIX novo com o valor do dia, que vale 30 minutos.\n\n"
                       "0 = o PIX vale só até o vencimento. Máximo: 365 dias."));
    form->addRow(QStringLiteral("PIX vale:"), m_pix);
    lay->addLayout(form);

    m_situacao = new QLabel(this);
    m_situacao->setObjectName(QStringLiteral("avisosSituacao"));
    m_situacao->setTextFormat(Qt::RichText);
    m_situacao->setWordWrap(true);
    lay->addWidget(m_situacao);

    auto *botoes = new QHBoxLayout;
    auto *pendentes = new QPushButton(QStringLiteral("Ver o que sai agora..."), this);
    pendentes->setToolTip(QStringLiteral("Os lembretes e cobranças que sairiam hoje, para conferir (e mandar agora)"));
    auto *historico = new QPushButton(QStringLiteral("Avisos enviados..."), this);
    historico->setToolTip(QStringLiteral("O que já saiu (ou não saiu, e por quê)"));
    auto *teste = new QPushButton(QStringLiteral("Enviar teste..."), this);
    teste->setToolTip(QStringLiteral("Manda um lembrete ou uma cobrança de exemplo para o seu WhatsApp ou e-mail, com "
                                     "a prévia antes (não liga a nenhuma cobrança real)"));
    botoes->addWidget(pendentes);
    botoes->addWidget(historico);
    botoes->addWidget(teste);
    botoes->addStretch();
    lay->addLayout(botoes);

    // Connected before mudou: Qt runs slots in connection order, so the suffix is already right
    // when a listener of mudou looks at the box.
    connect(m_lembrete, &QSpinBox::valueChanged, this, &AvisosConfigBox::sufixosDosDias);
    connect(m_cobranca, &QSpinBox::valueChanged, this, &AvisosConfigBox::sufixosDosDias);
    // The checkbox doesn't go straight to mudou as the spin boxes do, because turning it on must
    // be confirmed first.
    connect(m_ativo, &QCheckBox::toggled, this, &AvisosConfigBox::ligarDesligar);
    for (QSpinBox *s : {m_lembrete, m_cobranca, m_pix})
        connect(s, &QSpinBox::valueChanged, this, &AvisosConfigBox::mudou);
    connect(pendentes, &QPushButton::clicked, this, &AvisosConfigBox::verPendentes);
    connect(historico, &QPushButton::clicked, this, &AvisosConfigBox::verHistorico);
    connect(teste, &QPushButton::clicked, this, &AvisosConfigBox::enviarTeste);

    // The fields start locked; whoever owns the box releases them with setTravado(false). Loading
    // still works, since setValue and setChecked act on disabled widgets too.
    setTravado(true);
    atualizar();
    sufixosDosDias();
}

// Locks only the four inputs. The three buttons stay usable, so pending notices, history and the
// test can be opened while editing is locked.
void AvisosConfigBox::setTravado(bool travado)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_ativo, m_lembrete, m_cobranca, m_pix})
        w->setEnabled(!travado);
}

void AvisosConfigBox::sufixosDosDias()
{
    // Picks the singular only for 1: a value of 1 reads "1 dia antes do vencimento", and 3 reads
    // "3 dias antes do vencimento".
    m_lembrete->setSuffix(m_lembrete->value() == 1 ? QStringLiteral(" dia antes do vencimento")
                                                   : QStringLiteral(" dias antes do vencimento"));
    m_cobranca->setSuffix(m_cobranca->value() == 1 ? QStringLiteral(" dia") : QStringLiteral(" dias"));
}

// Runs after the box has already changed state. Turning off is announced at once; turning on emits
// mudou only after a Yes, and nothing is written to the configuration here.
void AvisosConfigBox::ligarDesligar(bool ligado)
{
    if (!ligado) {
        emit mudou();
        return;
    }
    // pendentes() ignores the "ativo" setting, so it can count today's notices even while the
    // saved switch is still off.
    const int n = int(Avisos::pendentes(Avisos::agora().date()).size());
    QString texto = QStringLiteral("Com os avisos ligados, o tarvelo manda sozinho os lembretes e as cobranças aos "
                                   "inquilinos e condôminos.");
    if (n > 0)
        texto += QStringLiteral("\n\nHoje ") + (n == 1 ? QStringLiteral("sairia ") : QStringLiteral("sairiam "))
                 + AvisosView::contagem(n, QStringLiteral("aviso"), QStringLiteral("avisos"))
                 + QStringLiteral(". Use \"Ver o que sai agora\" para conferir antes, se quiser.");
    else
        texto += QStringLiteral("\n\nHoje não há nada a mandar.");
    texto += QStringLiteral("\n\nLigar os avisos?");
    texto += QStringLiteral("\n\n(Grava ao clicar em Salvar.)");

    // No is the default button, so confirming without choosing leaves the notices off.
    if (TextoPuro::perguntar(this, QStringLiteral("Avisos"), texto, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
        == QMessageBox::Yes) {
        emit mudou();
        return;
    }
    // Without the blocker, unchecking would fire toggled(false), come back into this method and
    // emit mudou for a change the user has just declined.
    const QSignalBlocker bloqueio(m_ativo);
    m_ativo->setChecked(false);
}

void AvisosConfigBox::atualizar()
{
    const Avisos::Config c = Avisos::config();
    {
        // With signals live, setChecked(true) on an unchecked box would open the confirmation
        // question, and each changed number would emit mudou as if the user had edited it. The
        // blockers end with this scope.
        const QSignalBlocker b1(m_ativo);
        const QSignalBlocker b2(m_lembrete);
        const QSignalBlocker b3(m_cobranca);
        const QSignalBlocker b4(m_pix);
        m_pix->setValue(Cobrancas::validadePixDias());
        m_ativo->setChecked(c.ativo);
        m_lembrete->setValue(c.diasLembrete);
        m_cobranca->setValue(c.diasCobranca);
    }
    // Needed by hand because the blocked valueChanged signals did not update the suffixes.
    sufixosDosDias();
    atualizarSituacao();
}

void AvisosConfigBox::atualizarSituacao()
{
    if (!Avisos::config().ativo) {
        m_situacao->setText(QStringLiteral("Os avisos estão <b>desligados</b>."));
        return;
    }
    // Asks as for a manual send, the kind that has no 7h to 20h59 window. The reason is escaped
    // below because the label renders rich text.
    const QString motivo = Avisos::impedimento(true);
    if (!motivo.isEmpty())
        m_situacao->setText(QStringLiteral("<span style='color:#b08900'><b>⚠ Ligados, mas não saem agora:</b> ")
                            + motivo.toHtmlEscaped() + QStringLiteral("</span>"));
    else
        m_situacao->setText(QStringLiteral("<span style='color:#2f9e44'><b>✅ Os avisos estão ligados.</b></span>"));
}

// Gives the widgets' current state, saved or not, as text: the switch as "1" or "0" and the
// numbers in decimal, so 7 days becomes "7".
QMap<QString, QString> AvisosConfigBox::valores() const
{
    return {{kAtivo, m_ativo->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
            {kLembrete, QString::number(m_lembrete->value())},
            {kCobranca, QString::number(m_cobranca->value())},
            {kPix, QString::number(m_pix->value())}};
}

// Roda dentro da transação de quem chama: uma escrita que falha devolve falso com a frase, e quem chama
// desfaz tudo (nada do formulário fica gravado pela metade). Sem recarregar: a caixa fica com o que o
// usuário pôs, para ele tentar de novo.
bool AvisosConfigBox::gravar(const QMap<QString, QString> &valores, QString *erro)
{
    Avisos::Config c;
    // Anything other than "1", including a missing key, turns the notices off. The map must
    // therefore carry all three notice keys, because salvarConfig writes them together.
    c.ativo = valores.value(kAtivo) == QLatin1String("1");
    c.diasLembrete = inteiroDoMapa(valores, kLembrete);
    c.diasCobranca = inteiroDoMapa(valores, kCobranca);
    QString motivo;
    if (!Avisos::salvarConfig(c, &motivo)) {
        if (erro)
            *erro = QStringLiteral("A configuração dos avisos não foi gravada: ") + motivo;
        return false;
    }
    // Unlike the notice keys, a missing PIX key leaves the stored validity untouched instead of
    // writing 0.
    if (valores.contains(kPix) && !Cobrancas::salvarValidadePixDias(inteiroDoMapa(valores, kPix), &motivo)) {
        if (erro)
            *erro = QStringLiteral("A validade do PIX não foi gravada: ") + motivo;
        return false;
    }
    // Reached only when both writes succeeded; it reads the stored values back, so a number
    // clamped on saving shows as it was stored.
    atualizar();
    return true;
}

void AvisosConfigBox::verPendentes()
{
    AvisosView::abrirPendentes(this);
    atualizar();
}

void AvisosConfigBox::enviarTeste()
{
    const AvisosContato::Contato c = AvisosContato::daImobiliaria();
    // The dialog lives on the stack and exec() blocks until it closes, so it is destroyed here and
    // not left to its parent.
    TesteAvisoDialog dialogo(TesteAvisoTarvelo::produto(), c.celular, c.email, this);
    dialogo.exec();
}
