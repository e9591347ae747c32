/*
 * Builds the modal form for one receiving account, fills it from the stored record and hands the
 * result to salvar. The chosen type drives the rest: it enables or disables the PIX key field,
 * changes the hint and decides whether a key is required. The Save button closes the form only
 * after the key has been accepted, and the normalised key travels to the code after exec() through
 * a local variable.
 */
#include "recebimentos/ContasRecebimento.h"

#include "comuns/CampoPix.h"
#include "comuns/TextoPuro.h"

#include "comum/pix/OndrelPix.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// O diálogo da conta de recebimento: só a tela; o que grava fica em ContasRecebimento.cpp.
bool ContasRecebimento::editar(QWidget *pai, int idGrupo, int id)
{
    // For a new account, or an id that is not found, this is the empty record with id 0, and the
    // fields start blank.
    const Conta guardada = id >= 1 ? porId(id) : Conta();
    const QString titulo = QStringLiteral("Conta de recebimento");

    QDialog dlg(pai);
    dlg.setWindowTitle(id >= 1 ? QStringLiteral("Alterar a conta de recebimento")
                               : QStringLiteral("Nova conta de recebimento"));
    auto *lay = new QVBoxLayout(&dlg);
    // The window cannot be made smaller than its contents need, which matters because the hint
    // below changes length with the type.
    lay->setSizeConstraint(QLayout::SetMinimumSize);

    auto *intro = new QLabel(idGrupo > 0 ? QStringLiteral("Uma conta onde o <b>condomínio</b> recebe as cotas (a conta do "
                                                          "condomínio, não a de quem administra).")
                                         : QStringLiteral("Uma conta onde você recebe os <b>aluguéis</b>."),
                             &dlg);
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setMinimumWidth(480);
    lay->addWidget(intro);

    auto *form = new QFormLayout;
    auto *nome = new QLineEdit(guardada.nome, &dlg);
    nome->setObjectName(QStringLiteral("nomeConta"));
    nome->setPlaceholderText(QStringLiteral("ex.: Sicoob, Caixa, Banco do Brasil"));
    form->addRow(QStringLiteral("Nome da conta:"), nome);

    auto *tipo = new QComboBox(&dlg);
    tipo->setObjectName(QStringLiteral("tipoConta"));
    // The visible text is the label and the item data is the code; the rest of the function reads
    // only the code.
    for (const QString &codigo : tipos())
        tipo->addItem(nomeDoTipo(codigo), codigo);
    const QString tipoGuardado = guardada.tipo.isEmpty() ? QStringLiteral("pix") : guardada.tipo;
    // The search is by code, matched exactly and by case. An unknown stored type gives -1 and
    // falls back to the first entry, 'pix'.
    const int i = tipo->findData(tipoGuardado, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    tipo->setCurrentIndex(i < 0 ? 0 : i);
    form->addRow(QStringLiteral("Tipo:"), tipo);

    auto *banco = new QLineEdit(guardada.banco, &dlg);
    banco->setObjectName(QStringLiteral("bancoConta"));
    banco->setPlaceholderText(QStringLiteral("opcional (só para mostrar)"));
    form->addRow(QStringLiteral("Banco:"), banco);

    auto *pix = new CampoPix(&dlg);
    pix->definir(guardada.pixTipo, guardada.pixChave);
    form->addRow(QStringLiteral("Chave PIX:"), pix);

    auto *recebedor = new QLineEdit(guardada.recebedor, &dlg);
    recebedor->setObjectName(QStringLiteral("recebedorConta"));
    recebedor->setPlaceholderText(QStringLiteral("vazio = o nome do cadastro"));
    recebedor->setToolTip(QStringLiteral("O nome que aparece para quem paga o PIX (o titular da conta)"));
    form->addRow(QStringLiteral("Nome no PIX:"), recebedor);

    auto *cidade = new QLineEdit(guardada.cidade, &dlg);
    cidade->setObjectName(QStringLiteral("cidadeConta"));
    cidade->setPlaceholderText(QStringLiteral("vazio = a cidade do cadastro"));
    form->addRow(QStringLiteral("Cidade no PIX:"), cidade);
    lay->addLayout(form);

    auto *dica = new QLabel(&dlg);
    dica->setObjectName(QStringLiteral("dicaDoTipo"));
    dica->setTextFormat(Qt::RichText);
    dica->setWordWrap(true);
    lay->addWidget(dica);

    // Capturing by reference works because exec() runs inside this function, so these locals are
    // alive while the form is being used.
    auto atualizarDica = [&]() {
        const QString codigo = tipo->currentData().toString();
        pix->setEnabled(codigo != QLatin1String("caixa"));
        if (codigo == QLatin1String("caixa"))
            dica->setText(QStringLiteral("Recebe em mãos ou por depósito: as cobranças vão <b>sem PIX</b>."));
        else if (codigo == QLatin1String("automatica") && guardada.tipo == QLatin1String("automatica")
                 && !guardada.contaServidor.isEmpty())
            dica->setText(QStringLiteral("✔ Ligada no banco (conta nº %1 no servidor): a cobrança é criada no banco e o "
                                         "pagamento dá baixa sozinho.")
                              .arg(guardada.contaServidor.toHtmlEscaped()));
        else if (codigo == QLatin1String("automatica"))
            dica->setText(QStringLiteral("<span style='color:#b08900'>Depois de salvar, escolha a conta na lista e clique em "
                                         "<b>Baixa automática...</b> para ligar no banco. Até lá, ela funciona como "
                                         "<b>PIX simples</b>, com a chave acima.</span>"));
        else
            dica->setText(QStringLiteral("O PIX vai nas cobranças com a chave acima (o \"copia e cola\" e o botão \"Pagar "
                                         "com PIX\"). A baixa é feita à mão, em Cobranças."));
    };
    // The selection was set before the signal is connected, so the first hint and the state of the
    // key field need this direct call.
    atualizarDica();
    QObject::connect(tipo, &QComboBox::currentIndexChanged, &dlg, atualizarDica);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    auto *salvarBtn = new QPushButton(QStringLiteral("Salvar"), &dlg);
    salvarBtn->setDefault(true);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &dlg);
    botoes->addWidget(salvarBtn);
    botoes->addWidget(cancelar);
    lay->addLayout(botoes);
    QObject::connect(cancelar, &QPushButton::clicked, &dlg, &QDialog::reject);

    // Filled by the click handler and read after the form closes; it holds the normalised key, not
    // the text as typed.
    QString chaveCanonica;
    QObject::connect(salvarBtn, &QPushButton::clicked, &dlg, [&]() {
        // The key field is disabled for this type, so validation is skipped and a key left from an
        // earlier attempt is cleared.
        if (tipo->currentData().toString() == QLatin1String("caixa")) {
            chaveCanonica.clear();
            dlg.accept();
            return;
        }
        if (pix->chave().isEmpty()) {
            TextoPuro::avisar(&dlg, titulo, QStringLiteral("Informe a chave PIX da conta."));
            pix->campoChave()->setFocus();
            return;
        }
        QString erro;
        // An empty result means the key was refused, with the reason in erro. The form then stays
        // open with the focus on the key, so the user can correct it.
        const QString canonica = OndrelPix::normalizarChave(
            OndrelPix::tipoDoCodigo(pix->seletorDeTipo()->currentData().toString()), pix->chave(), &erro);
        if (canonica.isEmpty()) {
            TextoPuro::avisar(&dlg, titulo, QStringLiteral("Chave PIX: ") + erro);
            pix->campoChave()->setFocus();
            return;
        }
        chaveCanonica = canonica;
        dlg.accept();
    });

    if (dlg.exec() != QDialog::Accepted)
        return false;

    // Starting from the stored record keeps the fields the form does not show, such as the server
    // number, the default mark and the active flag.
    Conta conta = guardada;
    // Uma conta que sumiu enquanto o diálogo estava aberto entra de novo, em vez de não gravar nada
    conta.id = guardada.id;
    // An existing account stays in its own group; the idGrupo parameter counts only for a new one.
    conta.idGrupo = guardada.id >= 1 ? guardada.idGrupo : idGrupo;
    conta.nome = nome->text();
    conta.tipo = tipo->currentData().toString();
    conta.banco = banco->text();
    conta.recebedor = recebedor->text();
    conta.cidade = cidade->text();
    const bool caixa = conta.tipo == QLatin1String("caixa");
    conta.pixTipo = caixa ? QString() : pix->seletorDeTipo()->currentData().toString();
    conta.pixChave = caixa ? QString() : chaveCanonica;
    QString erro;
    // The permission check happens inside salvar, so a refusal for lack of level also arrives
    // here, after the form has closed. The message therefore uses pai as its parent.
    if (!salvar(conta, &erro)) {
        TextoPuro::erro(pai, titulo, QStringLiteral("Não foi possível gravar:\n") + erro);
        return false;
    }
    return true;
}
