/*
 * Moves data between the widgets of the card and a Pessoas::Ficha, and checks it before saving.
 * mostrarPessoa reads a record and fills the fields; valoresDaFicha goes the other way and
 * normalises the text; fichaMudou compares that result with valoresIniciais to know whether there
 * is something to save. While filling, signals of the type and role boxes are blocked, so the
 * functions that adjust labels and visibility are called explicitly once the values are in place.
 * validar looks at the widgets directly and changes none of them.
 */
#include "pessoas/PessoasView.h"
#include "comum/digitos/OndrelDigitos.h"

#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "pessoas/PapeisPessoa.h"
#include "pessoas/Pessoas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>

// A ficha e o registro: limpar, mostrar a pessoa lida do modelo, colher a ficha (Pessoas::Ficha)
// e conferir antes de gravar.

void PessoasView::limparFicha()
{
    {
        // Keeps listeners from reacting while the other fields still hold the previous person;
        // tipoMudou is called once at the end, with everything already empty.
        const QSignalBlocker b(tipo);
        tipo->setCurrentIndex(0);
    }
    for (QLineEdit *e : {nome, documento, rgIe, nascimento, profissao, cep, endereco, nr, complemento, bairro, cidade, uf,
                         telefone, celular, email})
        e->clear();
    nacionalidade->setText(QStringLiteral("brasileira"));
    estadoCivil->setCurrentIndex(0);
    avisarEmail->setChecked(true);
    avisarWhats->setChecked(true);
    observacoes->clear();
    fornecedor->setChecked(false);

    {
        const QSignalBlocker b(autoPapeis);
        autoPapeis->setChecked(true);
    }
    // Rebuilt with one false for each box, so that its positions keep matching caixasDoCadastro.
    papeisAutomaticos.clear();
    for (QCheckBox *c : std::as_const(caixasDoCadastro)) {
        const QSignalBlocker b(c);
        c->setChecked(false);
        papeisAutomaticos << false;
    }
    for (QCheckBox *c : std::as_const(caixasDePapel)) {
        const QSignalBlocker b(c);
        c->setChecked(false);
    }

    creci->clear();
    oab->clear();
    // Must be emptied before mostrarFoto, which draws whatever is in this member.
    fotoB64.clear();
    fotoNoSite->setChecked(false);
    mostrarFoto();
    // The role boxes were unmarked with their signals blocked, so the CRECI, OAB and photo rows
    // have to be hidden from here.
    atualizarPapeis();

    servico->setCurrentText(QString());
    pixTipo->setCurrentIndex(0);
    for (QLineEdit *e : {pixChave, banco, agencia, conta, titular, titularDoc})
        e->clear();

    mostrarTitulo(QStringLiteral("Escolha uma pessoa na lista, ou clique em \"Nova pessoa\"."));
    subtitulo->clear();
    abas->setCurrentIndex(0);
    // An empty card has no owner to issue for. mostrarAbasExtras decides again when a person is
    // loaded.
    abas->setTabVisible(abaNota, false);
    textoPortal->setText(QStringLiteral("Salve a pessoa primeiro; depois, dê o acesso ao portal aqui."));
    btPortal->setEnabled(false);
    ativa = true;
    tipoMudou();
}

// Adapts the labels, the visible fields and the document mask to the type chosen in the combo.
// Fields hidden for a company keep their contents, so switching back to PF by mistake loses
// nothing.
void PessoasView::tipoMudou()
{
    const bool pj = ehPj();
    rotuloNome->setText(pj ? QStringLiteral("Razão social:") : QStringLiteral("Nome:"));
    rotuloDocumento->setText(pj ? QStringLiteral("CNPJ:") : QStringLiteral("CPF:"));
    rotuloRg->setText(pj ? QStringLiteral("Inscrição estadual:") : QStringLiteral("RG:"));
    for (QWidget *w : std::as_const(camposSoPf))
        w->setVisible(!pj);
    linhaNascimento->setVisible(!pj);
    linhaProfissao->setVisible(!pj);
    if (pj)
        documento->setText(Fmt::mascaraCnpj(documento->text()));
    else
        Fmt::formatCpf(documento);
}

QString PessoasView::vinculos(int id) const { return PapeisPessoa::vinculos(id); }

// Loads a person and leaves the card locked for reading. If the record cannot be read it returns
// before changing anything, and the previous person stays on screen.
void PessoasView::mostrarPessoa(int id)
{
    Pessoas::Ficha f;
    bool estaAtiva = true;
    if (!Pessoas::ler(id, &f, &estaAtiva))
        return;
    const Pessoas::Dados &d = f.dados;

    idAtual = id;
    // Cleared before filling, because functions called below consult it: aplicarAutoPapeis must
    // leave the boxes disabled, and fichaMudou must not take the loading for a user's change.
    editando = false;
    {
        const QSignalBlocker b(tipo);
        tipo->setCurrentIndex(d.tipoPessoa == QLatin1String("PJ") ? 1 : 0);
    }
    // Runs before the document is written: the mask is applied to the old text, which is then
    // replaced by the stored value exactly as it came.
    tipoMudou();

    nome->setText(d.nome);
    documento->setText(d.cpfCnpj);
    rgIe->setText(d.rgIe);
    profissao->setText(d.profissao);
    nacionalidade->setText(d.nacionalidade);
    cep->setText(d.cep);
    endereco->setText(d.endereco);
    nr->setText(d.nr);
    complemento->setText(d.complemento);
    bairro->setText(d.bairro);
    cidade->setText(d.cidade);
    uf->setText(d.uf);
    telefone->setText(d.telefone);
    celular->setText(d.celular);
    email->setText(d.email);
    nascimento->setText(d.nascimento);
    observacoes->setPlainText(d.observacoes);
    const int ec = estadoCivil->findText(d.estadoCivil, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (ec >= 0)
        estadoCivil->setCurrentIndex(ec);
    avisarEmail->setChecked(d.avisarEmail);
    avisarWhats->setChecked(d.avisarWhats);
    ativa = estaAtiva;

    // Dados para pagar
    const Pessoas::Pagamento &pg = f.pagamento;
    fornecedor->setChecked(pg.fornecedor);
    servico->setCurrentText(pg.servico);
    // A type that is not in the list falls back to index 0, the dash, instead of leaving the combo
    // with no selection.
    const int it = pixTipo->findData(pg.pixTipo);
    pixTipo->setCurrentIndex(it < 0 ? 0 : it);
    pixChave->setText(pg.pixChave);
    banco->setText(pg.banco);
    agencia->setText(pg.agencia);
    conta->setText(pg.conta);
    titular->setText(pg.titular);
    titularDoc->setText(pg.titularDoc);

    // Papéis marcados à mão
    for (auto c = caixasDePapel.cbegin(); c != caixasDePapel.cend(); ++c) {
        // Blocked so that the dependent rows are not recalculated for each box; atualizarPapeis
        // does it once, after all of them are set.
        const QSignalBlocker b(c.value());
        c.value()->setChecked(f.papeis.manuais.contains(c.key()));
    }
    creci->setText(f.papeis.creci);
    oab->setText(f.papeis.oab);

    // Foto
    fotoB64 = f.foto.jpegBase64;
    fotoNoSite->setChecked(f.foto.noSite);
    mostrarFoto();
    atualizarPapeis();

    mostrarAbasExtras();

    // Papéis do cadastro: o que o banco diz, e o que foi marcado à mão
    papeisAutomaticos = PapeisPessoa::doCadastro(id);
    // Chooses the source of the record boxes: the list saved by hand or the one the records give.
    // papeisAutomaticos is loaded in both cases, because autoPapeisMudou needs it if the user
    // returns to automatic.
    const bool marcadoAMao = f.papeis.cadastroAMao;
    {
        const QSignalBlocker b(autoPapeis);
        autoPapeis->setChecked(!marcadoAMao);
    }
    for (int i = 0; i < caixasDoCadastro.size(); ++i) {
        const QSignalBlocker b(caixasDoCadastro.at(i));
        // value(i, false) covers a list shorter than the boxes: a role with no saved entry appears
        // unmarked.
        caixasDoCadastro.at(i)->setChecked(marcadoAMao ? f.papeis.cadastro.value(i, false)
                                                       : papeisAutomaticos.value(i, false));
    }
    aplicarAutoPapeis();

    mostrarTitulo(nome->text() + (ativa ? QString() : QStringLiteral("  (inativa)")));
    const QString v = vinculos(id);
    TextoPuro::rotulo(subtitulo, v.isEmpty() ? QStringLiteral("Sem vínculos ainda (imóveis, contratos ou cotas).")
                                   : QStringLiteral("Vínculos: ") + v + QLatin1Char('.'));
    travar(true);
    atualizarBotoes();
}

// Collects the card into a record without changing any widget. Text is normalised here so that
// stray spaces do not count as a change: "  Ana   Maria " becomes "Ana Maria" with simplified(),
// which also joins inner spaces, while trimmed() only cuts the ends. A new field must be both
// filled in mostrarPessoa and collected here, or it will be lost on saving.
Pessoas::Ficha PessoasView::valoresDaFicha() const
{
    Pessoas::Ficha f;
    Pessoas::Dados &d = f.dados;
    d.tipoPessoa = tipo->currentData().toString();
    d.nome = nome->text().simplified();
    d.cpfCnpj = documento->text().trimmed();
    d.rgIe = rgIe->text().trimmed();
    d.nascimento = nascimento->text().trimmed();
    d.estadoCivil = estadoCivil->currentText();
    d.profissao = profissao->text().trimmed();
    d.nacionalidade = nacionalidade->text().trimmed();
    d.cep = cep->text().trimmed();
    d.endereco = endereco->text().trimmed();
    d.nr = nr->text().trimmed();
    d.complemento = complemento->text().trimmed();
    d.bairro = bairro->text().trimmed();
    d.cidade = cidade->text().trimmed();
    d.uf = uf->text().trimmed().toUpper();
    d.telefone = telefone->text().trimmed();
    d.celular = celular->text().trimmed();
    d.email = email->text().trimmed();
    d.avisarEmail = avisarEmail->isChecked();
    d.avisarWhats = avisarWhats->isChecked();
    d.observacoes = observacoes->toPlainText().trimmed();

    Pessoas::Pagamento &pg = f.pagamento;
    pg.fornecedor = fornecedor->isChecked();
    pg.servico = servico->currentText().trimmed();
    pg.pixTipo = pixTipo->currentData().toString();
    pg.pixChave = pixChave->text().trimmed();
    pg.banco = banco->text().trimmed();
    pg.agencia = agencia->text().trimmed();
    pg.conta = conta->text().trimmed();
    pg.titular = titular->text().simplified();
    pg.titularDoc = titularDoc->text().trimmed();

    for (auto it = caixasDePapel.cbegin(); it != caixasDePapel.cend(); ++it)
        if (it.value()->isChecked())
            f.papeis.manuais.insert(it.key());
    f.papeis.creci = creci->text().trimmed();
    f.papeis.oab = oab->text().trimmed();
    // The hand-made list is stored only when automatic mode is off. In automatic mode it stays
    // empty, since the roles come from the records, and a change in them is not mistaken for an
    // edit. The order is that of caixasDoCadastro.
    f.papeis.cadastroAMao = !autoPapeis->isChecked();
    if (f.papeis.cadastroAMao)
        for (QCheckBox *c : caixasDoCadastro)
            f.papeis.cadastro << c->isChecked();

    f.foto.jpegBase64 = fotoB64;
    f.foto.noSite = fotoNoSite->isChecked();
    return f;
}

// Outside editing the answer is false without collecting anything.
bool PessoasView::fichaMudou() const { return editando && valoresDaFicha() != valoresIniciais; }

// Stops at the first problem and returns false, with the message in erro and the field to focus in
// campo. Both pointers are written without a test, so they must not be null; on success they are
// left untouched. Apart from the name, an empty field passes.
bool PessoasView::validar(QString *erro, QWidget **campo) const
{
    const auto falha = [&](const QString &mensagem, QWidget *w) {
        *erro = mensagem;
        *campo = w;
        return false;
    };
    const bool pj = ehPj();
    if (nome->text().trimmed().isEmpty())
        return falha(pj ? QStringLiteral("Preencha a razão social.") : QStringLiteral("Preencha o nome."), nome);
    const QString doc = documento->text().trimmed();
    if (!doc.isEmpty() && pj && !Fmt::validarCnpj(doc))
        return falha(QStringLiteral("O CNPJ não confere. Confira os números."), documento);
    if (!doc.isEmpty() && !pj && !Fmt::validarCpf(doc))
        return falha(QStringLiteral("O CPF não confere. Confira os números."), documento);
    const QString data = nascimento->text().trimmed();
    // Skipped for a company because the field is hidden then, and the user could not see or
    // correct a leftover date.
    if (!pj && !data.isEmpty() && !Fmt::validData(data))
        return falha(QStringLiteral("A data de nascimento não é válida (dd/mm/aaaa)."), nascimento);
    const QString u = uf->text().trimmed().toUpper();
    if (!u.isEmpty() && !Fmt::validUf(u))
        return falha(QStringLiteral("A UF não existe (ex.: SC, PR, RS)."), uf);
    const QString mail = email->text().trimmed();
    if (!mail.isEmpty() && !Fmt::validEmail(mail))
        return falha(QStringLiteral("O e-mail não parece certo (ex.: nome@exemplo.com.br)."), email);
    const QString tipoChave = pixTipo->currentData().toString();
    const QString chave = pixChave->text().trimmed();
    // Differs when only one of the two is filled: "email" with no key fails, and so does a key
    // under the dash. Both empty or both filled go on.
    if (tipoChave.isEmpty() != chave.isEmpty())
        return falha(QStringLiteral("Escolha o tipo da chave PIX e preencha a chave (ou deixe os dois em branco)."),
                     pixChave);
    // Starts true because the empty type and "aleatoria" have no branch below. A mobile key may
    // have 11 digits, as in (49) 99999-0000, or 13 with the country code, as in +55 49 99999-0000.
    bool chaveOk = true;
    if (tipoChave == QLatin1String("cpf_cnpj"))
        chaveOk = Fmt::validarCpf(chave) || Fmt::validarCnpj(chave);
    else if (tipoChave == QLatin1String("celular"))
        chaveOk = OndrelDigitos::soDigitos(chave).size() == 11 || OndrelDigitos::soDigitos(chave).size() == 13;
    else if (tipoChave == QLatin1String("email"))
        chaveOk = Fmt::validEmail(chave);
    if (!chaveOk)
        return falha(QStringLiteral("A chave PIX não confere com o tipo escolhido. Confira."), pixChave);
    const QString docTitular = titularDoc->text().trimmed();
    if (!docTitular.isEmpty() && !Fmt::validarCpf(docTitular) && !Fmt::validarCnpj(docTitular))
        return falha(QStringLiteral("O CPF/CNPJ do titular da conta não confere."), titularDoc);
    // Stricter than the PIX key: here only 11 digits are accepted, so a number typed with 55 in
    // front has 13 and is refused. Zero digits means that no mobile was given.
    const int digitosCelular = OndrelDigitos::soDigitos(celular->text().trimmed()).size();
    if (digitosCelular != 0 && digitosCelular != 11)
        return falha(QStringLiteral("O celular precisa do DDD e dos 9 dígitos (ex.: (49) 99999-0000)."), celular);
    return true;
}
