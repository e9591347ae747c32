/*
 * Builds the window for editing one inspection and moves its header between the widgets,
 * m_vistoria and the database. The constructor loads the record, creates the widgets, connects the
 * signals and only then fills the rooms and applies the lock. Header edits stay in the widgets
 * until salvarCabecalho() copies them into m_vistoria and writes them, which happens before a
 * report is issued, when the concluded box is toggled and on closing. Data from the phone goes the
 * other way: recarregarCabecalho() rereads the record and uses the widgets' modified flags to
 * spare text typed since the last save.
 */
#include "vistorias/VistoriaDialog.h"

#include "assinatura/Assinatura.h"
#include "comuns/CampoData.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "vistorias/ImovelDaVistoria.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"
#include "vistorias/VistoriaCampo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

// The order matters: the widgets must exist before the signals are connected, the permissions
// applied and the contents loaded, because the later calls write straight into those members.
VistoriaDialog::VistoriaDialog(QWidget *parent, int idVistoria)
    : QDialog(parent)
{
    m_vistoria = Vistorias::carregar(idVistoria);
    // Both conditions are needed: a "saida" with idBase 12 opens in comparison mode, while a
    // "saida" with idBase 0 is edited like any other inspection and gets the signing button
    // instead of the comparison one.
    m_comparacao = m_vistoria.tipo == QLatin1String("saida") && m_vistoria.idBase > 0;
    m_somenteLeitura = Usuarios::nivel(QStringLiteral("contratos")) < 2;

    setWindowTitle(QStringLiteral("Vistoria de ") + Vistorias::nomeDoTipo(m_vistoria.tipo).toLower()
                   + QStringLiteral(" · ") + Imoveis::descricao(ImovelDaVistoria::doContrato(m_vistoria.idContrato)));
    dimensionarNaTela(this, QSize(1180, 820), QSize(760, 480));

    auto *coluna = new QVBoxLayout(this);
    coluna->addWidget(montarCabecalho());

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    divisor->addWidget(montarPainelComodos());
    divisor->addWidget(montarPainelItens());
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 4);
    coluna->addWidget(divisor, 1);

    m_linhaResultado = new QLabel(this);
    m_linhaResultado->setObjectName(QStringLiteral("linhaResultado"));
    m_linhaResultado->setWordWrap(true);
    m_linhaResultado->setTextFormat(Qt::RichText);
    coluna->addWidget(m_linhaResultado);

    auto *rodape = new QHBoxLayout;
    m_concluida = new QCheckBox(QStringLiteral("Vistoria concluída (trava as mudanças)"), this);
    // Set before toggled is connected, so restoring a concluded inspection does not run
    // aoMarcarConcluida(), which would save the header and could ask about the phone link just for
    // opening the window.
    m_concluida->setChecked(m_vistoria.concluida);
    m_concluida->setEnabled(!m_somenteLeitura);
    rodape->addWidget(m_concluida);
    rodape->addSpacing(12);
    m_situacaoCelular = new QLabel(this);
    m_situacaoCelular->setObjectName(QStringLiteral("situacaoCelular"));
    m_situacaoCelular->setTextFormat(Qt::RichText);
    rodape->addWidget(m_situacaoCelular);
    m_aprovacao = new QLabel(this);
    m_aprovacao->setObjectName(QStringLiteral("aprovacao"));
    m_aprovacao->setTextFormat(Qt::RichText);
    rodape->addWidget(m_aprovacao);
    rodape->addStretch(1);

    m_btComparacao = new QPushButton(QStringLiteral("Entrada × Saída..."), this);
    m_btComparacao->setToolTip(QStringLiteral(
        "As fotos da entrada e da saída do mesmo ponto, lado a lado: diga se cada ponto ficou igual ou mudou, e mande "
        "o laudo comparativo para o locador e o inquilino aprovarem."));
    m_btCelular = new QPushButton(QStringLiteral("📱 Fazer pelo celular..."), this);
    m_btCelular->setToolTip(QStringLiteral(
        "O vistoriador abre esta vistoria no navegador do celular (por um QR Code), lança os itens e tira as fotos no "
        "imóvel; tudo chega aqui sozinho."));
    m_btLaudo = new QPushButton(QStringLiteral("Laudo (PDF)"), this);
    m_btAssinar = new QPushButton(QStringLiteral("Assinar o laudo..."), this);
    m_btAssinar->setToolTip(QStringLiteral(
        "Gera o laudo desta vistoria (com as fotos) e manda para o locador e o inquilino assinarem pela assinatura "
        "digital (Autentique). Na entrada, junto com o contrato (o contrato se manda em Documentos, como hoje)."));
    auto *btFechar = new QPushButton(QStringLiteral("Fechar"), this);
    // Push buttons inside a QDialog are auto-default, so pressing Enter in one of the line edits
    // could click one. Turning that off here and in the loop below keeps Enter from closing the
    // window or issuing a report in the middle of typing.
    btFechar->setAutoDefault(false);
    for (QPushButton *b : {m_btComparacao, m_btCelular, m_btLaudo, m_btAssinar}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    rodape->addWidget(btFechar);
    // The two buttons exclude each other: in comparison mode the report goes out for approval from
    // the comparison screen, otherwise it is signed from here.
    m_btComparacao->setVisible(m_comparacao);
    m_btAssinar->setVisible(!m_comparacao);
    coluna->addLayout(rodape);

    connect(m_concluida, &QCheckBox::toggled, this, &VistoriaDialog::aoMarcarConcluida);
    connect(m_btLaudo, &QPushButton::clicked, this, &VistoriaDialog::emitirLaudo);
    connect(m_btAssinar, &QPushButton::clicked, this, &VistoriaDialog::assinarLaudo);
    connect(m_btCelular, &QPushButton::clicked, this, &VistoriaDialog::abrirCelular);
    connect(m_btComparacao, &QPushButton::clicked, this, &VistoriaDialog::abrirComparacao);
    connect(btFechar, &QPushButton::clicked, this, &VistoriaDialog::reject);

    // A regra dos botões dos contratos: o que altera some para quem só vê, o que exclui para quem não exclui
    PermissoesTela::aplicar(this, QStringLiteral("contratos"));

    mostrarAprovacao();

    m_timerCelular = new QTimer(this);
    // One minute, in milliseconds. The false passed to receberDoCelular() marks the fetch as
    // automatic, not asked for by the user.
    m_timerCelular->setInterval(60000);
    connect(m_timerCelular, &QTimer::timeout, this, [this]() { receberDoCelular(false); });
    m_timerCelular->start();

    // Loaded only now because aplicarTrava() reads m_concluida and changes the header fields and
    // the panel buttons, and the next call writes to m_situacaoCelular.
    carregarComodos(0);
    aplicarTrava();
    mostrarSituacaoCelular();

    // With a phone session already open, the first fetch comes 300 ms after opening instead of a
    // full minute later. Having the dialog as context object cancels the shot if the window is
    // destroyed first.
    if (VistoriaCampo::sessaoDa(m_vistoria.id).existe)
        QTimer::singleShot(300, this, [this]() { receberDoCelular(false); });
}

// Runs before m_concluida is created, so nothing in here may depend on the lock; aplicarTrava()
// sets the fields' state at the end of the constructor.
QWidget *VistoriaDialog::montarCabecalho()
{
    auto *caixa = new QWidget(this);
    auto *grade = new QGridLayout(caixa);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setColumnStretch(3, 1);
    grade->setColumnStretch(5, 1);

    // An inspection with no valid date shows today, and the next header save records that date
    // even if the user never touched the field.
    m_data = new CampoData(m_vistoria.data.isValid() ? m_vistoria.data : QDate::currentDate(), caixa);
    m_data->setObjectName(QStringLiteral("data"));
    m_vistoriador = new QLineEdit(m_vistoria.vistoriador, caixa);
    m_vistoriador->setObjectName(QStringLiteral("vistoriador"));
    m_vistoriador->setPlaceholderText(QStringLiteral("quem fez a vistoria"));
    m_acompanhante = new QLineEdit(m_vistoria.acompanhante, caixa);
    m_acompanhante->setObjectName(QStringLiteral("acompanhante"));
    m_acompanhante->setPlaceholderText(QStringLiteral("o inquilino ou quem acompanhou"));
    grade->addWidget(new QLabel(QStringLiteral("Data:"), caixa), 0, 0);
    grade->addWidget(m_data, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Feita por:"), caixa), 0, 2);
    grade->addWidget(m_vistoriador, 0, 3);
    grade->addWidget(new QLabel(QStringLiteral("Acompanhada por:"), caixa), 0, 4);
    grade->addWidget(m_acompanhante, 0, 5);

    // Readings are kept as free text, with no numeric validation, so whatever is typed is what
    // gets saved.
    auto medidor = [caixa](const QString &nome, const QString &valor) {
        auto *campo = new QLineEdit(valor, caixa);
        campo->setObjectName(nome);
        campo->setMaximumWidth(130);
        return campo;
    };
    m_agua = medidor(QStringLiteral("agua"), m_vistoria.leituraAgua);
    m_luz = medidor(QStringLiteral("luz"), m_vistoria.leituraLuz);
    m_gas = medidor(QStringLiteral("gas"), m_vistoria.leituraGas);
    auto *medidores = new QHBoxLayout;
    medidores->addWidget(new QLabel(QStringLiteral("Água:"), caixa));
    medidores->addWidget(m_agua);
    medidores->addWidget(new QLabel(QStringLiteral("Luz:"), caixa));
    medidores->addWidget(m_luz);
    medidores->addWidget(new QLabel(QStringLiteral("Gás:"), caixa));
    medidores->addWidget(m_gas);
    medidores->addStretch(1);
    grade->addWidget(new QLabel(QStringLiteral("Medidores:"), caixa), 1, 0);
    grade->addLayout(medidores, 1, 1, 1, 5);

    m_chaves = new QPlainTextEdit(m_vistoria.chaves, caixa);
    m_chaves->setObjectName(QStringLiteral("chaves"));
    m_chaves->setPlaceholderText(QStringLiteral("Ex.: 2 chaves da porta da frente, 1 do portão, 1 controle da garagem"));
    m_chaves->setMaximumHeight(52);
    m_observacoes = new QPlainTextEdit(m_vistoria.observacoes, caixa);
    m_observacoes->setObjectName(QStringLiteral("observacoes"));
    m_observacoes->setPlaceholderText(QStringLiteral("Observações gerais"));
    m_observacoes->setMaximumHeight(52);
    grade->addWidget(new QLabel(QStringLiteral("Chaves:"), caixa), 2, 0);
    grade->addWidget(m_chaves, 2, 1, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Observações:"), caixa), 2, 3);
    grade->addWidget(m_observacoes, 2, 4, 1, 2);
    // The values just loaded count as saved, so the first reload may replace them with newer ones
    // from the phone.
    marcarCabecalhoComoGravado();
    return caixa;
}

// Reads the checkbox, not m_vistoria.concluida, so the lock follows the click at once. The null
// test covers calls made while the panels are being built, before the checkbox exists.
bool VistoriaDialog::travada() const { return m_somenteLeitura || (m_concluida && m_concluida->isChecked()); }

void VistoriaDialog::salvarCabecalho()
{
    // Quem só vê não grava: os campos estão travados e o registro não muda
    if (m_somenteLeitura)
        return;
    m_vistoria.data = m_data->date();
    m_vistoria.vistoriador = m_vistoriador->text();
    m_vistoria.acompanhante = m_acompanhante->text();
    m_vistoria.leituraAgua = m_agua->text();
    m_vistoria.leituraLuz = m_luz->text();
    m_vistoria.leituraGas = m_gas->text();
    m_vistoria.chaves = m_chaves->toPlainText();
    m_vistoria.observacoes = m_observacoes->toPlainText();
    // The concluded mark has no separate write: it is stored together with the header fields.
    m_vistoria.concluida = m_concluida->isChecked();
    QString motivo;
    if (!Vistorias::salvarCabecalho(m_vistoria, &motivo)) {
        // Leaving here skips the clearing of the modified flags, so after a failed save the typed
        // text still counts as unsaved and a reload will not overwrite it.
        TextoPuro::avisar(this, QStringLiteral("Vistoria"), QStringLiteral("Não foi possível gravar:\n") + motivo);
        return;
    }
    // Gravado: o que estava digitado já está no banco, e uma releitura pode trocar estes campos
    marcarCabecalhoComoGravado();
}

void VistoriaDialog::marcarCabecalhoComoGravado()
{
    // Only the fields that recarregarCabecalho() can replace need the flag; the date and the two
    // names are never reloaded, so they are left out.
    for (QLineEdit *campo : {m_agua, m_luz, m_gas})
        campo->setModified(false);
    for (QPlainTextEdit *campo : {m_chaves, m_observacoes})
        campo->document()->setModified(false);
}

// Example: the user has typed 350 in gas since the last save and the phone sends water 120. After
// the reload water shows 120, gas still shows 350, and the 350 reaches the database with the next
// salvarCabecalho().
void VistoriaDialog::recarregarCabecalho()
{
    const Vistorias::Vistoria lida = Vistorias::carregar(m_vistoria.id);
    // No record came back, so both m_vistoria and the fields stay as they are instead of being
    // blanked.
    if (lida.id <= 0)
        return;
    // m_vistoria takes the database values even for a field the user is editing. That does not
    // lose the typing, because salvarCabecalho() copies the widgets over the record again before
    // writing.
    m_vistoria.leituraAgua = lida.leituraAgua;
    m_vistoria.leituraLuz = lida.leituraLuz;
    m_vistoria.leituraGas = lida.leituraGas;
    m_vistoria.chaves = lida.chaves;
    m_vistoria.observacoes = lida.observacoes;
    // O campo que o usuário mudou desde a última gravação fica como ele digitou (a busca do celular roda
    // enquanto ele escreve); os outros mostram o que está no banco. O digitado vai na próxima gravação.
    for (const auto &[campo, valor] : {std::pair{m_agua, &lida.leituraAgua}, std::pair{m_luz, &lida.leituraLuz},
                                       std::pair{m_gas, &lida.leituraGas}})
        if (!campo->isModified())
            campo->setText(*valor);
    for (const auto &[campo, valor] : {std::pair{m_chaves, &lida.chaves}, std::pair{m_observacoes, &lida.observacoes}})
        if (!campo->document()->isModified()) {
            campo->setPlainText(*valor);
            // Text put in by the program is not typing: with the flag clear, the next reload can
            // replace it again.
            campo->document()->setModified(false);
        }
}

// Can be called repeatedly, since it sets both states, locked and unlocked. The concluded checkbox
// is not touched here, so whoever may edit can still unmark it and reopen the inspection.
void VistoriaDialog::aplicarTrava()
{
    const bool trava = travada();
    // Read-only text can still be selected and copied, unlike the date field below, which is
    // disabled altogether.
    for (QLineEdit *campo : {m_vistoriador, m_acompanhante, m_agua, m_luz, m_gas})
        campo->setReadOnly(trava);
    m_chaves->setReadOnly(trava);
    m_observacoes->setReadOnly(trava);
    m_data->setEnabled(!trava);
    for (QPushButton *b : m_botoesTravaveis)
        b->setEnabled(!trava);
    // The table is redrawn so that its cells follow the new lock state too.
    mostrarItens();
}

// Runs on marking and on unmarking. The question appears only when marking with a phone session
// open; answering No leaves the link open, and the header is still saved and the lock still
// applied.
void VistoriaDialog::aoMarcarConcluida(bool marcada)
{
    if (marcada && VistoriaCampo::sessaoDa(m_vistoria.id).existe
        && TextoPuro::perguntar(this, QStringLiteral("Vistoria concluída"),
                                 QStringLiteral("Esta vistoria ainda está aberta no celular.\n\nBuscar agora o que o "
                                                "vistoriador mandou e encerrar o link do celular?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               == QMessageBox::Yes) {
        // What was typed goes to the database before the fetch; the fields then count as saved,
        // and the reload in the callback can show what the phone sent.
        salvarCabecalho();
        // The answer may arrive after the window is gone. QPointer turns null in that case, and
        // the id is copied so the callback does not need the dialog to know which inspection it
        // is.
        QPointer<VistoriaDialog> eu(this);
        const int id = m_vistoria.id;
        VistoriaCampo::receber(id, [eu, id](bool ok, const VistoriaCampo::Recebido &recebido, const QString &motivo) {
            if (!eu)
                return;
            // The header and the rooms are reread before ok is tested, so the screen matches the
            // database after a failed fetch as well, keeping the selected room.
            eu->recarregarCabecalho();
            eu->carregarComodos(eu->comodoSelecionado());
            if (!ok) {
                TextoPuro::avisar(eu, QStringLiteral("Celular"),
                                     motivo + QStringLiteral("\n\nO link do celular continua aberto."));
                return;
            }
            // The link is closed only after a successful fetch; on failure it stays open so the
            // phone's data can still be fetched later. recebido is captured by copy because the
            // reference is only good during the outer callback.
            VistoriaCampo::encerrar(id, [eu, recebido](bool encerrou, const QString &porque) {
                if (!eu)
                    return;
                eu->mostrarSituacaoCelular();
                TextoPuro::informar(eu, QStringLiteral("Celular"),
                                         recebido.texto() + QStringLiteral("\n\n")
                                             + (encerrou ? QStringLiteral("✅ O link do celular foi encerrado.") : porque));
            });
        });
    }
    // Outside the callbacks, so saving and locking do not depend on the phone's answer.
    salvarCabecalho();
    aplicarTrava();
}

void VistoriaDialog::mostrarAprovacao()
{
    // Cleared first, so that the early exits and any situation not handled below leave the label
    // empty instead of showing an old status.
    m_aprovacao->clear();
    m_aprovacao->setToolTip(QString());
    if (!m_comparacao)
        return;
    // Read again from the database, because the comparison report may have been created after this
    // dialog loaded m_vistoria.
    const int idDoc = Vistorias::carregar(m_vistoria.id).idDocComparativo;
    if (idDoc < 1)
        return;
    // While waiting, the label counts the missing signatures: with total 3 and assinados 1 it says
    // 2 of 3 are missing.
    const Assinatura::Situacao s = Assinatura::situacaoDoDocumento(idDoc);
    if (s.situacao == QLatin1String("assinado"))
        m_aprovacao->setText(QStringLiteral("<span style='color:#2f9e44'>✅ Laudo comparativo aprovado</span>"));
    else if (s.situacao == QLatin1String("recusado")) {
        m_aprovacao->setText(QStringLiteral("<span style='color:#d64545'>❌ Laudo comparativo contestado</span>"));
        m_aprovacao->setToolTip(
            QStringLiteral("Alguém recusou assinar o laudo comparativo. O motivo está na Autentique (e no e-mail dela)."));
    } else if (s.situacao == QLatin1String("aguardando"))
        m_aprovacao->setText(QStringLiteral("<span style='color:#b08900'>⏳ Aprovação: falta(m) %1 de %2</span>")
                                 .arg(Fmt::inteiro(s.total - s.assinados), Fmt::inteiro(s.total)));
}

void VistoriaDialog::emitirLaudo()
{
    if (!CampoData::conferirDatas(this))
        return;
    // The report is issued from the id alone, so the fields on screen must be in the database
    // first.
    salvarCabecalho();
    Vistorias::emitirLaudo(this, m_vistoria.id);
}

void VistoriaDialog::assinarLaudo()
{
    if (!CampoData::conferirDatas(this))
        return;
    salvarCabecalho();
    if (Assinatura::configurada()) {
        const int idDoc = Vistorias::emitirLaudo(this, m_vistoria.id);
        // Without a valid document id there is nothing to send, so the sending dialog is not
        // opened.
        if (idDoc > 0)
            Assinatura::enviarDialogo(this, idDoc);
        return;
    }
    // Without digital signing configured the report is still produced; the user is told first that
    // it will have to be signed on paper.
    TextoPuro::informar(this, QStringLiteral("Assinar o laudo"),
                             QStringLiteral("A assinatura digital ainda não está configurada (Configurações → Assinatura "
                                            "digital).\n\nO laudo vai ser gerado e guardado em Documentos; dá para "
                                            "imprimir e assinar no papel."));
    Vistorias::emitirLaudo(this, m_vistoria.id);
}

// The Close button, Esc and the window's own close button all arrive here, so the date check and
// the header save apply to each of them.
void VistoriaDialog::reject()
{
    // A data digitada que não é uma data segura a janela: fechar gravaria a de antes
    if (!CampoData::conferirDatas(this))
        return;
    salvarCabecalho();
    QDialog::reject();
}
