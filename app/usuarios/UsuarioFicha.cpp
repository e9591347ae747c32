/*
 * Edits one user through a form that switches between viewing and editing. mostrar fills the
 * widgets from a Usuario, setEditavel opens or closes an editing round, and salvar builds a
 * Usuario back from the widgets and passes it to Usuarios::salvar. Filling the widgets fires the
 * same signals as typing, so m_carregando mutes marcarMudanca meanwhile. mostrar has to run before
 * setEditavel, which records the snapshot that podeSair later compares with the fields.
 */
#include "usuarios/UsuarioFicha.h"

#include "comum/usuarios/OndrelUsuarios.h"
#include "comuns/TextoPuro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

UsuarioFicha::UsuarioFicha(QWidget *parent)
    : TelaBase(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *aviso = new QLabel(QStringLiteral("O login e a senha valem em todos os computadores da rede. Marque o que este usuário "
                                            "pode fazer em cada parte do tarvelo."),
                             this);
    aviso->setWordWrap(true);
    layout->addWidget(aviso);

    auto novoCampo = [this](const char *nome, bool senha) {
        auto *c = new QLineEdit(this);
        c->setObjectName(QLatin1String(nome));
        if (senha)
            c->setEchoMode(QLineEdit::Password);
        return c;
    };
    m_login = novoCampo("campoLogin", false);
    m_nome = novoCampo("campoNome", false);
    m_nome->setPlaceholderText(QStringLiteral("Ex.: Fulana (recepção)"));
    m_senha = novoCampo("campoSenha", true);
    m_confirmar = novoCampo("campoConfirmar", true);

    auto *form = new QFormLayout;
    auto *linhaLogin = new QHBoxLayout;
    linhaLogin->addWidget(m_login, 1);
    linhaLogin->addSpacing(16);
    linhaLogin->addWidget(new QLabel(QStringLiteral("Nome:"), this));
    linhaLogin->addWidget(m_nome, 2);
    form->addRow(QStringLiteral("Login:"), linhaLogin);
    auto *linhaSenha = new QHBoxLayout;
    linhaSenha->addWidget(m_senha, 1);
    linhaSenha->addSpacing(16);
    linhaSenha->addWidget(new QLabel(QStringLiteral("Confirmar:"), this));
    linhaSenha->addWidget(m_confirmar, 1);
    form->addRow(QStringLiteral("Senha:"), linhaSenha);
    m_ativo = new QCheckBox(QStringLiteral("Ativo (pode entrar)"), this);
    m_administrador = new QCheckBox(QStringLiteral("Administrador: tudo liberado, cadastra usuários e administra a rede"), this);
    form->addRow(m_ativo);
    form->addRow(m_administrador);
    layout->addLayout(form);

    auto *linhaModelos = new QHBoxLayout;
    linhaModelos->addWidget(new QLabel(QStringLiteral("Preencher como:"), this));
    const QList<QPair<QString, Usuarios::Modelo>> modelos = {
        {QStringLiteral("Administrador"), Usuarios::Administrador},
        {QStringLiteral("Atendente (altera, não exclui)"), Usuarios::Atendente},
        {QStringLiteral("Consulta (só vê)"), Usuarios::Consulta}};
    for (const auto &[texto, modelo] : modelos) {
        auto *b = new QPushButton(texto, this);
        linhaModelos->addWidget(b);
        m_modelos << b;
        // The lambda needs its own copy: before C++20 a structured binding cannot be captured, and
        // the loop variable is gone by the time of the click.
        const Usuarios::Modelo m = modelo;
        connect(b, &QPushButton::clicked, this, [this, m]() { aplicarModelo(m); });
    }
    linhaModelos->addStretch();
    layout->addLayout(linhaModelos);

    auto *grupo = new QGroupBox(QStringLiteral("O que pode fazer em cada parte"), this);
    auto *grade = new QGridLayout(grupo);
    int linha = 0;
    for (const auto &[chave, nome] : Usuarios::modulos()) {
        grade->addWidget(new QLabel(nome + QLatin1Char(':'), grupo), linha, 0);
        auto *combo = new QComboBox(grupo);
        combo->setObjectName(QStringLiteral("nivel_") + chave);
        // The level goes in as item data as well as position. mostrar looks it up with findData
        // and salvar reads currentData, so what is stored does not depend on the position in the
        // list.
        for (int n = 0; n <= 3; ++n)
            combo->addItem(OndrelUsuarios::textoDoNivel(n), n);
        grade->addWidget(combo, linha, 1);
        m_niveis.insert(chave, combo);
        // Connected after the items are added, because adding the first item already moves the
        // index from -1 to 0.
        connect(combo, &QComboBox::currentIndexChanged, this, &UsuarioFicha::marcarMudanca);
        ++linha;
    }
    // After the loop, linha is the first free row below the modules, so the check box sits under
    // the last combo and spans both columns.
    m_publicar = new QCheckBox(QStringLiteral("Pode publicar, pausar e tirar anúncios do site (o que o público vê)"), grupo);
    grade->addWidget(m_publicar, linha, 0, 1, 2);
    layout->addWidget(grupo);

    m_barra = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_barra->addWidget(m_alterar);
    m_barra->addWidget(m_cancelar);
    m_barra->addWidget(m_salvar);
    m_barra->addStretch();
    layout->addLayout(m_barra);
    layout->addStretch();

    for (QLineEdit *c : {m_login, m_nome, m_senha, m_confirmar})
        connect(c, &QLineEdit::textChanged, this, &UsuarioFicha::marcarMudanca);
    for (QCheckBox *c : {m_ativo, m_administrador, m_publicar})
        connect(c, &QCheckBox::toggled, this, &UsuarioFicha::marcarMudanca);
    // This box has two slots: marcarMudanca lights the save button, and atualizarTravas locks or
    // frees the levels.
    connect(m_administrador, &QCheckBox::toggled, this, &UsuarioFicha::atualizarTravas);
    connect(m_alterar, &QPushButton::clicked, this, [this]() { setEditavel(true); });
    connect(m_cancelar, &QPushButton::clicked, this, &UsuarioFicha::cancelar);
    // Editing ends only if the save succeeded; after a refusal the form stays open with what was
    // typed.
    connect(m_salvar, &QPushButton::clicked, this, [this]() {
        if (salvar())
            setEditavel(false);
    });
}

// The id of the loaded user decides, not the argument: when it is 0 the form becomes editable even
// if editavel is false, with the cursor in the login.
void UsuarioFicha::abrir(long long id, bool editavel)
{
    const Usuarios::Usuario u = id > 0 ? Usuarios::carregar(id) : Usuarios::Usuario();
    mostrar(u);
    setEditavel(editavel || u.id == 0);
    if (u.id == 0)
        m_login->setFocus();
}

QString UsuarioFicha::titulo() const
{
    // The title follows the loaded user, not the login being typed, until mostrar takes in a new
    // one.
    return m_usuario.id != 0 ? QStringLiteral("Usuário: ") + m_usuario.login : QStringLiteral("Novo usuário");
}

// Replaces m_usuario and every field, discarding what was typed. The password is not part of what
// is loaded, so both password fields start empty, and for an existing user an empty password means
// the stored one stays.
void UsuarioFicha::mostrar(const Usuarios::Usuario &usuario)
{
    m_carregando = true;
    m_usuario = usuario;
    m_login->setText(usuario.login);
    m_nome->setText(usuario.nome);
    m_senha->clear();
    m_confirmar->clear();
    m_senha->setPlaceholderText(usuario.id != 0 ? QStringLiteral("(em branco = continua a mesma)") : QString());
    m_ativo->setChecked(usuario.ativo);
    m_administrador->setChecked(usuario.administrador);
    m_publicar->setChecked(usuario.publicarAnuncios);
    // A module without a stored permission shows level 0. If the stored level is not among the
    // items, for example 7, findData gives -1 and the combo has no selection; salvar then finds no
    // valid data and writes 0.
    for (auto it = m_niveis.begin(); it != m_niveis.end(); ++it)
        it.value()->setCurrentIndex(it.value()->findData(usuario.permissoes.value(it.key(), 0)));
    m_mudou = false;
    m_carregando = false;
    atualizarTravas();
}

// The levels and the publish box are free only while editing a non-administrator, since Usuarios
// answers an administrator without consulting them. Locking keeps their values, so unticking the
// administrator box brings them back as they were.
void UsuarioFicha::atualizarTravas()
{
    const bool livre = m_editavel && !m_administrador->isChecked();
    for (QComboBox *c : std::as_const(m_niveis))
        c->setEnabled(livre);
    m_publicar->setEnabled(livre);
}

// Starts a fresh round in either direction: the change mark is cleared, the snapshot is taken from
// the fields as they stand, and saving stays disabled until marcarMudanca runs. Fields must be
// filled before this call, or podeSair would compare them with an older picture.
void UsuarioFicha::setEditavel(bool editavel)
{
    m_editavel = editavel;
    m_mudou = false;
    m_retrato = valores();
    for (QLineEdit *c : {m_login, m_nome, m_senha, m_confirmar})
        c->setReadOnly(!editavel);
    m_ativo->setEnabled(editavel);
    m_administrador->setEnabled(editavel);
    for (QPushButton *b : std::as_const(m_modelos))
        b->setEnabled(editavel);
    m_alterar->setVisible(!editavel);
    m_cancelar->setVisible(editavel);
    m_salvar->setEnabled(false);
    atualizarTravas();
}

// Ignores signals caused by mostrar filling the widgets and those that arrive while the form is
// only being viewed.
void UsuarioFicha::marcarMudanca()
{
    if (m_carregando || !m_editavel)
        return;
    m_mudou = true;
    m_salvar->setEnabled(true);
}

// Lets the model set the administrator flag, the publish flag and the levels, and keeps the rest
// as typed. Login, name, active flag and both passwords are read from the widgets first, because
// mostrar overwrites every field and clears the passwords.
void UsuarioFicha::aplicarModelo(Usuarios::Modelo modelo)
{
    Usuarios::Usuario copia = m_usuario;
    Usuarios::aplicarModelo(copia, modelo);
    copia.login = m_login->text();
    copia.nome = m_nome->text();
    copia.ativo = m_ativo->isChecked();
    const QString senha = m_senha->text();
    const QString confirmacao = m_confirmar->text();
    // Nada vai ao banco antes de "Salvar"
    mostrar(copia);
    // mostrar has already lowered the flag, so it is raised again while the two passwords are put
    // back.
    m_carregando = true;
    m_senha->setText(senha);
    m_confirmar->setText(confirmacao);
    m_carregando = false;
    atualizarTravas();
    // mostrar reset m_mudou and the signals were muted, so the change is marked by hand here.
    if (m_editavel && !m_carregando) {
        m_mudou = true;
        m_salvar->setEnabled(true);
    }
}

// Returns true only when the user was stored, which podeSair and the save button rely on. Starting
// from a copy of m_usuario carries the id along, and that id decides between an update and a new
// row.
bool UsuarioFicha::salvar()
{
    if (m_senha->text() != m_confirmar->text()) {
        TextoPuro::avisar(this, QStringLiteral("Usuário"), QStringLiteral("A senha e a confirmação estão diferentes."));
        return false;
    }
    Usuarios::Usuario u = m_usuario;
    u.login = m_login->text();
    u.nome = m_nome->text();
    u.ativo = m_ativo->isChecked();
    u.administrador = m_administrador->isChecked();
    u.publicarAnuncios = m_publicar->isChecked();
    u.permissoes.clear();
    for (auto it = m_niveis.begin(); it != m_niveis.end(); ++it)
        u.permissoes.insert(it.key(), it.value()->currentData().isValid() ? it.value()->currentData().toInt() : 0);
    QString erro;
    if (!Usuarios::salvar(u, m_senha->text(), &erro)) {
        TextoPuro::avisar(this, QStringLiteral("Usuário"), erro);
        return false;
    }
    // Usuarios::salvar hands back the trimmed login and, for a new user, the id. Showing u again
    // stores that id in m_usuario, so a second save updates the row instead of inserting another.
    mostrar(u);
    window()->setWindowTitle(QStringLiteral("Usuário: ") + u.login);
    Q_EMIT mudou();
    return true;
}

void UsuarioFicha::cancelar()
{
    // An existing user is read again from the database, which drops the edits, and then locked, so
    // the snapshot matches the reloaded values. A new user has nothing to return to, so the window
    // closes.
    if (m_usuario.id != 0) {
        mostrar(Usuarios::carregar(m_usuario.id));
        setEditavel(false);
    } else {
        window()->close();
    }
}

QString UsuarioFicha::valores() const
{
    // The separator is a control character, so text cannot slide between fields unnoticed: login
    // "ab" with an empty name and login "a" with name "b" give different results. m_niveis
    // iterates in key order, so two calls list the levels alike.
    QStringList v{m_login->text(), m_nome->text(), m_senha->text(), m_confirmar->text()};
    for (const QCheckBox *c : {m_ativo, m_administrador, m_publicar})
        v << (c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (const QComboBox *c : m_niveis)
        v << QString::number(c->currentIndex());
    return v.join(QChar(0x1f));
}

bool UsuarioFicha::podeSair()
{
    // A marca de mudança só acende o "Salvar"; a pergunta vale o que a ficha tem: digitar e apagar,
    // ou um modelo que dá os mesmos níveis, não é mudança
    if (!m_editavel || !m_mudou || valores() == m_retrato)
        return true;
    const auto r = TextoPuro::perguntar(this, QStringLiteral("Usuário"), QStringLiteral("Há mudanças não salvas. Salvar antes de sair?"),
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Choosing to save lets the user leave only if salvar succeeds; a refused save keeps the form
    // open. Discard leaves, and cancelling stays.
    if (r == QMessageBox::Save)
        return salvar();
    return r == QMessageBox::Discard;
}
