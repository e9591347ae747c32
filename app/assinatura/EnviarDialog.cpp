/*
 * Lets the user choose who signs a stored document and how each person gets the invitation, then
 * sends it to the signing service. The list in m_lista holds the data and the table is its
 * editable view: rows are built from the list in the same order, and edits are copied back by row
 * index before the list is counted, extended or sent. enviarDialogo is the way in; it makes sure
 * there is a token, reads the document, asks for the suggested signers and runs the dialog. The
 * send ends in a callback, and its success is what the caller gets back.
 */
#include "assinatura/Assinatura.h"
#include "assinatura/Interno.h"

#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TextoPuro.h"
#include "pessoas/EscolherPessoa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Assinatura {

namespace {

// Also the text of the send button, which the callback in enviar puts back after a failed send.
const QString kTitulo = QStringLiteral("Enviar para assinar");

// Columns go by number: 0 checkbox, 1 role, 2 name, 3 e-mail, 4 phone, 5 channel. preencher and
// lerTabela must agree on them.
class EnviarDialogo : public QDialog
{
public:
    // The list comes by value and is moved in, so edits made here don't touch the caller's.
    // preencher has to run last: it fills m_tabela and, through resumir, writes to m_resumo.
    EnviarDialogo(QWidget *pai, qint64 idDocumento, const QString &nomeArquivo, QList<Signatario> lista)
        : QDialog(pai)
        , m_idDocumento(idDocumento)
        , m_nomeArquivo(nomeArquivo)
        , m_lista(std::move(lista))
        , m_cliente(new Cliente(this))
    {
        setWindowTitle(kTitulo);
        resize(860, 520);
        auto *lay = new QVBoxLayout(this);
        // The label is rich text, so the file name is escaped; a "<" or "&" in it would otherwise
        // be read as markup.
        auto *cabecalho = new QLabel(
            QStringLiteral("<b>") + nomeArquivo.toHtmlEscaped()
                + QStringLiteral("</b><br>Quem assina e por onde recebe o convite (com o link para assinar). Desmarque quem "
                                 "não assina; inclua outras pessoas (uma testemunha, por exemplo). Com a assinatura "
                                 "eletrônica, a lei dispensa as testemunhas no contrato (CPC, art. 784, § 4º)."),
            this);
        cabecalho->setTextFormat(Qt::RichText);
        cabecalho->setWordWrap(true);
        lay->addWidget(cabecalho);

        m_tabela = new QTableWidget(0, 6, this);
        m_tabela->setHorizontalHeaderLabels({QStringLiteral("Assina"), QStringLiteral("Como"), QStringLiteral("Nome"),
                                             QStringLiteral("E-mail"), QStringLiteral("Celular"), QStringLiteral("Convite por")});
        m_tabela->verticalHeader()->hide();
        m_tabela->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        lay->addWidget(m_tabela, 1);

        m_resumo = new QLabel(this);
        m_resumo->setObjectName(QStringLiteral("resumo"));
        m_resumo->setTextFormat(Qt::RichText);
        lay->addWidget(m_resumo);

        m_mensagem = new QPlainTextEdit(this);
        m_mensagem->setPlaceholderText(QStringLiteral("Mensagem no convite (opcional)"));
        m_mensagem->setMaximumHeight(60);
        lay->addWidget(m_mensagem);

        auto *linha = new QHBoxLayout;
        auto *pessoa = new QPushButton(QStringLiteral("Incluir pessoa..."), this);
        pessoa->setToolTip(QStringLiteral("Mais alguém que assina (do cadastro de Pessoas)"));
        auto *testemunha = new QPushButton(QStringLiteral("Incluir testemunha..."), this);
        m_enviar = new QPushButton(kTitulo, this);
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        linha->addWidget(pessoa);
        linha->addWidget(testemunha);
        linha->addStretch();
        linha->addWidget(m_enviar);
        linha->addWidget(cancelar);
        lay->addLayout(linha);

        // The text given here becomes the signer's role, and incluir compares it with "Testemunha"
        // to choose the title of the picker.
        connect(pessoa, &QPushButton::clicked, this, [this] { incluir(QStringLiteral("Parte")); });
        connect(testemunha, &QPushButton::clicked, this, [this] { incluir(QStringLiteral("Testemunha")); });
        connect(m_enviar, &QPushButton::clicked, this, &EnviarDialogo::enviar);
        connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
        preencher();
    }

    // Meant to be read after exec() returns; it stays false until the callback in enviar reports
    // success.
    bool enviado() const { return m_enviado; }

private:
    // Throws the rows away and builds them again from m_lista, so whatever was typed must have
    // gone through lerTabela first.
    void preencher()
    {
        m_tabela->setRowCount(0);
        for (const Signatario &s : std::as_const(m_lista)) {
            const int r = m_tabela->rowCount();
            m_tabela->insertRow(r);
            auto *assina = new QCheckBox(m_tabela);
            assina->setChecked(s.assina);
            // Connected only after setChecked: a signal at this point would run lerTabela on a row
            // that has no text items yet and blank the name, e-mail and phone in the list.
            connect(assina, &QCheckBox::toggled, this, &EnviarDialogo::resumir);
            m_tabela->setCellWidget(r, 0, assina);
            auto *papel = new QTableWidgetItem(s.papel);
            // lerTabela doesn't read the role back, so an edit here would be lost.
            papel->setFlags(papel->flags() & ~Qt::ItemIsEditable);
            m_tabela->setItem(r, 1, papel);
            m_tabela->setItem(r, 2, new QTableWidgetItem(s.nome));
            m_tabela->setItem(r, 3, new QTableWidgetItem(s.email));
            m_tabela->setItem(r, 4, new QTableWidgetItem(s.celular));
            auto *canal = new QComboBox(m_tabela);
            canal->addItems({QStringLiteral("E-mail"), QStringLiteral("WhatsApp")});
            canal->setCurrentIndex(s.porWhatsApp ? 1 : 0);
            // Filling the box and choosing the index both change the index, so the connection
            // comes after them. Index 1 must stay WhatsApp, as lerTabela tests for it.
            connect(canal, &QComboBox::currentIndexChanged, this, &EnviarDialogo::resumir);
            m_tabela->setCellWidget(r, 5, canal);
        }
        ajustarColunas(m_tabela);
        // Set again so that the name column ends up stretched whatever ajustarColunas did to it.
        m_tabela->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        resumir();
    }

    // A tabela de volta na lista: o que se digitou vale antes de qualquer conta ou reconstrução
    void lerTabela()
    {
        // The smaller of the two sizes keeps r valid both in the table and in the list.
        const int n = std::min(m_tabela->rowCount(), int(m_lista.size()));
        for (int r = 0; r < n; ++r) {
            Signatario &s = m_lista[r];
            if (auto *c = qobject_cast<QCheckBox *>(m_tabela->cellWidget(r, 0)))
                s.assina = c->isChecked();
            // A missing cell reads as empty, and trimming makes a cell with only spaces fail the
            // isEmpty() checks in enviar.
            const auto texto = [this, r](int coluna) {
                const QTableWidgetItem *it = m_tabela->item(r, coluna);
                return it ? it->text().trimmed() : QString();
            };
            s.nome = texto(2);
            s.email = texto(3);
            s.celular = texto(4);
            if (auto *c = qobject_cast<QComboBox *>(m_tabela->cellWidget(r, 5)))
                s.porWhatsApp = c->currentIndex() == 1;
        }
    }

    // Three decimals because an e-mail invitation adds only 0.013: with two, 0.073 would show as
    // 0.07.
    static QString custoTexto(double custo) { return QLocale().toString(custo, 'f', 3); }

    // Runs at each change of a checkbox or channel, the only two fields the count and the cost
    // depend on.
    void resumir()
    {
        lerTabela();
        int n = 0;
        for (const Signatario &s : std::as_const(m_lista))
            if (s.assina)
                ++n;
        const QString pessoas = Fmt::contagem(n, QStringLiteral("pessoa"), QStringLiteral("pessoas"));
        if (modoTeste())
            m_resumo->setText(QStringLiteral("%1 · <b>modo de teste: sem custo</b> (o documento não vale)").arg(pessoas));
        else
            m_resumo->setText(QStringLiteral("%1 · custo estimado na Autentique: <b>R$ %2</b>")
                                  .arg(pessoas, custoTexto(custoEstimado(m_lista))));
    }

    void incluir(const QString &papel)
    {
        // Must come before preencher, which would otherwise bring back the old values over what
        // was typed.
        lerTabela();
        const int id = EscolherPessoa::escolher(this,
                                                papel == QLatin1String("Testemunha") ? QStringLiteral("Escolher a testemunha")
                                                                                    : QStringLiteral("Quem mais assina"),
                                                0, QString());
        // No one was chosen: the list and the table stay as they are.
        if (id < 1)
            return;
        m_lista.append(daPessoa(id, papel));
        preencher();
    }

    // Gathers the errors of all marked people before showing them, then asks for confirmation, and
    // only then calls the service.
    void enviar()
    {
        lerTabela();
        QStringList erros;
        QStringList linhas;
        int assinam = 0;
        for (const Signatario &s : std::as_const(m_lista)) {
            if (!s.assina)
                continue;
            // A number that comes back with 11 characters or fewer counts as missing, the empty
            // one included.
            if (s.porWhatsApp && Cliente::telefoneInternacional(s.celular).size() <= 11)
                erros.append(s.nome + QStringLiteral(": falta o celular (para o WhatsApp)."));
            // Counted before the e-mail check, so a person with a bad e-mail doesn't also bring up
            // "Marque pelo menos uma pessoa".
            ++assinam;
            if (!s.porWhatsApp && (s.email.isEmpty() || !s.email.contains(QLatin1Char('@')))) {
                erros.append(s.nome + QStringLiteral(": falta o e-mail (ou mande pelo WhatsApp)."));
                continue;
            }
            if (s.porWhatsApp && s.nome.trimmed().isEmpty())
                erros.append(QStringLiteral("Falta o nome de quem recebe pelo WhatsApp."));
            // One arg() call with the three texts replaces them in a single pass, so a "%1" typed
            // in a name stays as typed.
            linhas.append(QStringLiteral("%1 (%2) — %3")
                              .arg(s.nome, s.papel, s.porWhatsApp ? QStringLiteral("WhatsApp ") + s.celular : s.email));
        }
        if (assinam == 0)
            erros.append(QStringLiteral("Marque pelo menos uma pessoa."));
        if (!erros.isEmpty()) {
            TextoPuro::caixa(this, QMessageBox::Information, kTitulo, erros.join(QLatin1Char('\n')));
            return;
        }
        const QString custo = modoTeste()
                                  ? QStringLiteral("MODO DE TESTE: sem custo, o documento não vale.")
                                  : QStringLiteral("Custo estimado: R$ ") + custoTexto(custoEstimado(m_lista));
        // "No" is the default button, so a stray Enter doesn't send.
        if (TextoPuro::caixa(this, QMessageBox::Question, QStringLiteral("Conferir antes de enviar"),
                  QStringLiteral("Enviar \"%1\" para assinar?\n\n%2\n\n%3").arg(m_nomeArquivo, linhas.join(QLatin1Char('\n')), custo),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
        // Keeps a second click from sending the same document again while the answer is pending.
        m_enviar->setEnabled(false);
        m_enviar->setText(QStringLiteral("Enviando..."));
        // Becomes null if the dialog is destroyed before the answer arrives; the callback checks
        // it before touching anything.
        QPointer<EnviarDialogo> eu(this);
        m_cliente->enviar(m_idDocumento, m_lista, m_mensagem->toPlainText(), [eu](bool ok, const QString &texto) {
            if (!eu)
                return;
            if (ok) {
                eu->m_enviado = true;
                TextoPuro::caixa(eu, QMessageBox::Information, kTitulo, texto);
                // The message box runs its own event loop, during which the dialog may go away,
                // hence the second check.
                if (eu)
                    eu->accept();
                return;
            }
            // After a failure the dialog stays open with the table and message intact, ready for
            // another try.
            eu->m_enviar->setEnabled(true);
            eu->m_enviar->setText(kTitulo);
            TextoPuro::caixa(eu, QMessageBox::Warning, kTitulo, texto);
        });
    }

    qint64 m_idDocumento;
    QString m_nomeArquivo;
    QList<Signatario> m_lista;
    Cliente *m_cliente;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_resumo = nullptr;
    QPlainTextEdit *m_mensagem = nullptr;
    QPushButton *m_enviar = nullptr;
    bool m_enviado = false;
};

} // namespace

// True only when the document was sent; a missing token, a document that isn't found and a
// cancelled dialog all give false.
bool enviarDialogo(QWidget *pai, qint64 idDocumento)
{
    if (token().isEmpty()) {
        TextoPuro::informar(pai, QStringLiteral("Assinatura digital"),
                                 QStringLiteral("Configure antes a chave da Autentique (botão \"Assinatura digital...\")."));
        configurar(pai);
        // Asked again because the user can leave the configuration without filling in the token.
        if (token().isEmpty())
            return false;
    }
    QString nomeArquivo;
    QString contexto;
    qint64 idRegistro = 0;
    if (!Interno::lerDocumento(idDocumento, &nomeArquivo, &contexto, &idRegistro))
        return false;
    EnviarDialogo dialogo(pai, idDocumento, nomeArquivo, sugeridos(contexto, idRegistro));
    dialogo.exec();
    return dialogo.enviado();
}

} // namespace Assinatura
