// A configuração da nota de um emissor (o diálogo por tipo de emissor) e o teste do certificado.
#include "nfse/NfseView.h"

#include "comum/digitos/CampoDeDigitos.h"

#include "comuns/CepLookup.h"
#include "comuns/TextoPuro.h"
#include "nfse/Nfse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Which kind of issuer the dialog is for, worked out in configurar from the issuer code. It picks
// the texts, decides which widgets get created and which fields of the configuration are written
// back, so a new value here needs a branch in each of those places.
enum class Tipo { Aluguel, Imobiliaria, Condominio };

// Nine digit places and three dots, matching the limit of 9 passed with it to codigo. Text shown
// in this pattern is longer than its digits ("1.1001.11.00" is 12 characters with 9 digits), so
// NBS fields are checked with digitos and stored through soDigitos, not by text length.
const QString kPadraoNbs = QStringLiteral("#.####.##.##");

// Counts digits and skips dots or any other character, so a formatted NBS such as "1.1001.11.00"
// gives 9. An empty text gives 0, which the check on saving uses to tell a field left blank from
// one filled halfway.
int digitos(const QString &texto)
{
    int n = 0;
    for (const QChar c : texto)
        if (c.isDigit())
            ++n;
    return n;
}

// Keeps the digits in their order and drops the rest: "1.1001.11.00" becomes "110011100". An empty
// text stays empty, so an optional code left blank is stored blank.
QString soDigitos(const QString &texto)
{
    QString s;
    for (const QChar c : texto)
        if (c.isDigit())
            s += c;
    return s;
}

// Each option is a pair of the label shown and the code stored. Callers read the choice back with
// currentData, so labels can be reworded freely, while the codes have to stay equal to those in
// the configuration.
QComboBox *combo(const QList<QPair<QString, QString>> &opcoes, const QString &valor, const QString &nome, QWidget *pai)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    for (const auto &[texto, dado] : opcoes)
        c->addItem(texto, dado);
    // findData gives -1 when the stored value is not among the options, and the max turns that
    // into 0. The first option is therefore the fallback, and it is what gets saved if the user
    // leaves it alone, so the order of the lists passed in matters.
    c->setCurrentIndex(std::max(0, c->findData(valor)));
    return c;
}

// A width of 0 means no limit, as the certificate path uses. The parent owns the field, so callers
// keep plain pointers that are valid while the dialog exists.
QLineEdit *campo(const QString &valor, int larguraMaxima, const QString &nome, QWidget *pai)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setText(valor);
    if (larguraMaxima > 0)
        e->setMaximumWidth(larguraMaxima);
    return e;
}

// Os códigos: só dígitos, até o número deles, com os pontos do padrão quando há um (a máscara do campo perdia
// dígitos quando se clicava no meio dele)
QLineEdit *codigo(const QString &valor, int digitos, const QString &padrao, int larguraMaxima, const QString &nome,
                  QWidget *pai)
{
    QLineEdit *e = campo(valor, larguraMaxima, nome, pai);
    // Inside this function the parameter digitos hides the counting function of the same name;
    // here it is the maximum number of digits. An empty pattern means the code is shown without
    // dots.
    OndrelDigitos::usarNoCampo(e, digitos, padrao);
    return e;
}

} // namespace

// Loads the issuer's configuration into a local copy, builds the form for its type and runs it
// modally. The Save button's handler only validates; the fields are copied into the local copy
// after the dialog has been accepted, then stored with salvarConfig, and the list is reloaded.
// Leaving at any point before salvarConfig stores nothing.
void NfseView::configurar()
{
    // Também pelas fichas que criam a tela escondida: quem só vê não chega ao diálogo
    if (m_grupo->currentIndex() < 0 || !deixarOperar(2))
        return;
    const int id = idGrupo();
    // A working copy with all fields of the issuer. Those that have no widget for this type keep
    // the value loaded here and go back unchanged on saving, which is why the copy is edited
    // rather than a new Config filled in.
    Nfse::Config c = Nfse::config(id);
    // The rent test has to come first, because rent codes are also below zero. For example, -25 is
    // Aluguel, -10, -1 and 0 are Imobiliaria, and 7 is Condominio.
    const Tipo tipo = id < -10 ? Tipo::Aluguel : (id <= 0 ? Tipo::Imobiliaria : Tipo::Condominio);
    const bool condominio = tipo == Tipo::Condominio;

    // The dialog lives on the stack and owns its widgets, so they can still be read after exec
    // returns and are destroyed when this method ends.
    QDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("dialogoConfigurarNota"));
    dialogo.setWindowTitle(QStringLiteral("Configurar a nota - ") + m_grupo->currentText());
    auto *lay = new QVBoxLayout(&dialogo);
    lay->setSizeConstraint(QLayout::SetMinimumSize);
    // Owned by the dialog, so it lasts for one opening and goes away with it. The CEP search below
    // is its only user.
    auto *rede = new QNetworkAccessManager(&dialogo);

    QString intro;
    QString dicaDescricao;
    QString dicaCodigo;
    QString notaCodigo;
    if (tipo == Tipo::Aluguel) {
        intro = QStringLiteral("A NFS-e do aluguel em nome do proprietário pessoa jurídica (o prestador, com o certificado A1 "
                               "DELE; o CNPJ é o do cadastro em Pessoas), para o inquilino. A numeração é só dele. Os códigos "
                               "(iguais para todos os proprietários) vêm da contabilidade: 99.03.01, sem ISS, IBS/CBS com "
                               "redução de 70%.");
        dicaDescricao = QStringLiteral("{competencia} = os meses dos aluguéis pagos (um atrasado entra com o seu mês: "
                                       "\"03/2026, 04/2026 e 05/2026\"); {imoveis} = os imóveis alugados; {proprietario} = "
                                       "o nome do inquilino");
        dicaCodigo = QStringLiteral("Código de tributação nacional (6 dígitos). Sugerido: 990301 = 99.03.01 locação de bem imóvel.");
        notaCodigo = QStringLiteral("(padrão 990301 = 99.03.01 locação de bem imóvel; sem ISS)");
    } else if (id == -1) {
        // Code -1 also has the type Imobiliaria, so this branch must stay ahead of the general one
        // or its texts would never appear. It sets no hint for the description because that field
        // is hidden for this code.
        intro = QStringLiteral("A NFS-e da imobiliária pela taxa de INTERMEDIAÇÃO. Os códigos (tributação, NBS e IBS/CBS) são "
                               "só desta nota: confira com a sua contabilidade. O certificado, o município, o regime, o ISS "
                               "e a numeração são os MESMOS da nota da taxa de administração: mudar aqui muda lá também.");
        dicaCodigo = QStringLiteral("Código de tributação nacional (6 dígitos). Sugerido: 100501 = 10.05.01 agenciamento, "
                                    "corretagem ou intermediação de imóveis.");
        notaCodigo = QStringLiteral("(padrão 100501 = 10.05.01 intermediação de imóveis)");
    } else if (tipo == Tipo::Imobiliaria) {
        intro = QStringLiteral("Os dados da NFS-e da imobiliária (a taxa de administração, código 17.12.01, com ISS). O "
                               "CNPJ/CPF é o do Meu Cadastro. Confira o regime tributário e a alíquota do ISS com a "
                               "contabilidade antes da primeira nota de produção.");
        dicaDescricao = QStringLiteral("{competencia} = o mês do recebimento; {imoveis} = os imóveis do proprietário; "
                                       "{proprietario} = o nome. Embaixo, sozinhas, vão uma linha por aluguel pago (com o "
                                       "mês dele), o repasse ao proprietário e o total da nota (a comissão)");
        dicaCodigo = QStringLiteral("Código de tributação nacional (6 dígitos). Sugerido: 171201 = 17.12.01 administração de "
                                    "bens e negócios de terceiros.");
        notaCodigo = QStringLiteral("(padrão 171201 = 17.12.01 administração de bens de terceiros; com ISS)");
    } else {
        intro = QStringLiteral("Os dados da NFS-e deste condomínio. Os códigos de tributação vêm prontos para condomínio "
                               "(operações condominiais); confira com a contabilidade antes da primeira nota de produção.");
        dicaDescricao = QStringLiteral("{competencia} = o mês; {unidade} = a unidade; {condominio} = o nome do condomínio");
        dicaCodigo = QStringLiteral("Código de tributação nacional (6 dígitos). Sugerido: 990501 = 99.05.01 operações condominiais.");
        notaCodigo = QStringLiteral("(padrão 990501 = 99.05.01 operações condominiais)");
    }
    auto *rotuloIntro = new QLabel(intro, &dialogo);
    rotuloIntro->setObjectName(QStringLiteral("rotuloIntro"));
    rotuloIntro->setWordWrap(true);
    rotuloIntro->setMinimumWidth(520);
    lay->addWidget(rotuloIntro);

    auto *form = new QFormLayout;
    lay->addLayout(form);

    // Production is preselected only when the stored value is exactly "1". Anything else, an empty
    // value included, opens on the test environment.
    QComboBox *ambiente = combo({{QStringLiteral("Teste (produção restrita): as notas não valem"), QStringLiteral("2")},
                                 {QStringLiteral("Produção: as notas valem de verdade"), QStringLiteral("1")}},
                                c.ambiente == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"),
                                QStringLiteral("comboAmbiente"), &dialogo);
    form->addRow(QStringLiteral("Ambiente:"), ambiente);

    auto *linhaCert = new QHBoxLayout;
    QLineEdit *arquivo = campo(c.certificado_arquivo, 0, QStringLiteral("campoCertificado"), &dialogo);
    // The path changes only through the file picker, never by typing. That keeps the comparison
    // made on saving simple: a different text means another file was picked.
    arquivo->setReadOnly(true);
    arquivo->setPlaceholderText(QStringLiteral("o arquivo .pfx do certificado A1 ") + deQuem());
    auto *escolherArquivo = new QPushButton(QStringLiteral("Escolher..."), &dialogo);
    linhaCert->addWidget(arquivo, 1);
    linhaCert->addWidget(escolherArquivo);
    form->addRow(QStringLiteral("Certificado A1:"), linhaCert);

    auto *linhaMun = new QHBoxLayout;
    QLineEdit *municipio = codigo(c.cod_municipio, 7, QString(), 110, QStringLiteral("campoMunicipio"), &dialogo);
    auto *buscarCep = new QPushButton(tipo == Tipo::Aluguel       ? QStringLiteral("Buscar pelo CEP do proprietário")
                                      : tipo == Tipo::Imobiliaria ? QStringLiteral("Buscar pelo CEP do Meu Cadastro")
                                                                  : QStringLiteral("Buscar pelo CEP do condomínio"),
                                      &dialogo);
    auto *situacaoCep = new QLabel(&dialogo);
    situacaoCep->setObjectName(QStringLiteral("rotuloCep"));
    linhaMun->addWidget(municipio);
    linhaMun->addWidget(buscarCep);
    linhaMun->addWidget(situacaoCep, 1);
    form->addRow(QStringLiteral("Município (IBGE):"), linhaMun);

    QLineEdit *serie = codigo(c.serie, 5, QString(), 80, QStringLiteral("campoSerie"), &dialogo);
    form->addRow(QStringLiteral("Série da DPS:"), serie);

    // The value is clamped while still 64 bits wide and only then narrowed to int, so a large
    // number cannot wrap around. A stored 0 shows as 1, and 5000000000 shows as 999999999.
    auto numero = [&dialogo](qint64 valor, const QString &nome) {
        auto *s = new QSpinBox(&dialogo);
        s->setObjectName(nome);
        s->setRange(1, 999999999);
        s->setValue(int(std::clamp<qint64>(valor, 1, 999999999)));
        return s;
    };
    // Test and production count separately. Both numbers are shown and saved whichever environment
    // is selected, so switching environments does not disturb the other sequence.
    QSpinBox *proximoTeste = numero(c.proximo_teste, QStringLiteral("campoProximoTeste"));
    form->addRow(QStringLiteral("Próximo número (teste):"), proximoTeste);
    QSpinBox *proximoProducao = numero(c.proximo_producao, QStringLiteral("campoProximoProducao"));
    proximoProducao->setToolTip(
        QStringLiteral("Se %1 já emitiu notas por outro sistema, comece depois do último número usado")
            .arg(tipo == Tipo::Aluguel       ? QStringLiteral("o proprietário")
                 : tipo == Tipo::Imobiliaria ? QStringLiteral("a imobiliária")
                                             : QStringLiteral("o condomínio")));
    form->addRow(QStringLiteral("Próximo número (produção):"), proximoProducao);

    // These stay null unless the issuer's type creates them: the tax regime group for everyone but
    // a condominium, iss and piscofins only for rent, aliquota only for the Imobiliaria type. Code
    // that reads them later has to repeat the same conditions, otherwise it would follow a null
    // pointer.
    QLineEdit *inscricao = nullptr;
    QComboBox *regime = nullptr;
    QComboBox *apuracao = nullptr;
    QLineEdit *tributosSn = nullptr;
    QComboBox *regimeEspecial = nullptr;
    QComboBox *iss = nullptr;
    QCheckBox *piscofins = nullptr;
    QLineEdit *aliquota = nullptr;
    QLabel *rotuloApuracao = nullptr;
    QLabel *rotuloTributosSn = nullptr;
    if (!condominio) {
        inscricao = campo(c.inscricao_municipal, 180, QStringLiteral("campoInscricao"), &dialogo);
        inscricao->setToolTip(tipo == Tipo::Aluguel
                                  ? QStringLiteral("A inscrição municipal do proprietário (se a prefeitura deu uma)")
                                  : QStringLiteral("A inscrição municipal da imobiliária (se a prefeitura deu uma)"));
        form->addRow(QStringLiteral("Inscrição municipal:"), inscricao);
        // Code "3" is the one the simples lambda below looks for to show the Simples rows;
        // changing it here without changing it there would leave those rows hidden.
        regime = combo({{QStringLiteral("Não optante pelo Simples Nacional"), QStringLiteral("1")},
                        {QStringLiteral("MEI"), QStringLiteral("2")},
                        {QStringLiteral("Simples Nacional (ME/EPP)"), QStringLiteral("3")}},
                       c.op_simp_nac, QStringLiteral("comboRegime"), &dialogo);
        form->addRow(QStringLiteral("Regime:"), regime);
        apuracao = combo({{QStringLiteral("Tudo pelo Simples (inclusive o ISS)"), QStringLiteral("1")},
                          {QStringLiteral("Federais pelo Simples; ISS fora (pela prefeitura)"), QStringLiteral("2")},
                          {QStringLiteral("Federais e ISS fora do Simples"), QStringLiteral("3")}},
                         c.reg_ap_trib_sn, QStringLiteral("comboApuracao"), &dialogo);
        rotuloApuracao = new QLabel(QStringLiteral("Apuração no Simples:"), &dialogo);
        form->addRow(rotuloApuracao, apuracao);
        tributosSn = campo(c.p_tot_trib_sn, 80, QStringLiteral("campoTributosSimples"), &dialogo);
        tributosSn->setPlaceholderText(QStringLiteral("6,00"));
        tributosSn->setToolTip(QStringLiteral("O percentual aproximado dos tributos do Simples (a contabilidade informa)"));
        rotuloTributosSn = new QLabel(QStringLiteral("Tributos do Simples (%):"), &dialogo);
        form->addRow(rotuloTributosSn, tributosSn);
        regimeEspecial = combo({{QStringLiteral("Nenhum"), QStringLiteral("0")},
                                {QStringLiteral("Ato cooperado"), QStringLiteral("1")},
                                {QStringLiteral("Estimativa"), QStringLiteral("2")},
                                {QStringLiteral("Microempresa municipal"), QStringLiteral("3")},
                                {QStringLiteral("Notário ou registrador"), QStringLiteral("4")},
                                {QStringLiteral("Profissional autônomo"), QStringLiteral("5")},
                                {QStringLiteral("Sociedade de profissionais"), QStringLiteral("6")}},
                               c.reg_esp_trib, QStringLiteral("comboRegimeEspecial"), &dialogo);
        form->addRow(QStringLiteral("Regime especial:"), regimeEspecial);
    }
    if (tipo == Tipo::Aluguel) {
        // Non-incidence comes first so that it is also the fallback when the stored value is none
        // of these three codes.
        iss = combo({{QStringLiteral("Não incidência (o aluguel não tem ISS)"), QStringLiteral("4")},
                     {QStringLiteral("Operação tributável"), QStringLiteral("1")},
                     {QStringLiteral("Imunidade"), QStringLiteral("2")}},
                    c.trib_issqn, QStringLiteral("comboIss"), &dialogo);
        form->addRow(QStringLiteral("ISS:"), iss);
        piscofins = new QCheckBox(QStringLiteral("Informar o PIS/COFINS na nota (CST 00)"), &dialogo);
        piscofins->setObjectName(QStringLiteral("marcaPisCofins"));
        piscofins->setChecked(c.piscofins);
        piscofins->setToolTip(QStringLiteral("Normalmente desmarcado: o proprietário apura o PIS/COFINS dele. Marque só se "
                                             "a Sefin ou a contabilidade pedir."));
        form->addRow(piscofins);
    }
    if (tipo == Tipo::Imobiliaria) {
        // Also created for the intermediation note, code -1, since it has the same type. The rate
        // is typed with a decimal comma and stored with a point.
        aliquota = campo(c.aliquota_iss, 80, QStringLiteral("campoAliquotaIss"), &dialogo);
        aliquota->setPlaceholderText(QStringLiteral("2,00"));
        aliquota->setToolTip(
            QStringLiteral("A alíquota do ISS da administração de imóveis no município (vazio = não informa)"));
        form->addRow(QStringLiteral("Alíquota do ISS (%):"), aliquota);
    }

    auto *descricao = new QPlainTextEdit(&dialogo);
    descricao->setObjectName(QStringLiteral("campoDescricao"));
    descricao->setPlainText(c.descricao_modelo);
    descricao->setMaximumHeight(70);
    descricao->setToolTip(dicaDescricao);
    // For code -1 the field exists but never enters the form. It has to be hidden explicitly, as a
    // child outside any layout would otherwise be drawn over the dialog. It still holds the stored
    // model, so the common saving code below can read it without a special case.
    if (id == -1)
        descricao->hide();
    else
        form->addRow(QStringLiteral("Descrição da nota:"), descricao);

    auto *linhaCodigo = new QHBoxLayout;
    QLineEdit *tributacao = codigo(c.ctrib_nac, 6, QString(), 90, QStringLiteral("campoCodigoTributacao"), &dialogo);
    tributacao->setToolTip(dicaCodigo);
    auto *rotuloCodigo = new QLabel(notaCodigo, &dialogo);
    rotuloCodigo->setStyleSheet(QStringLiteral("color: gray;"));
    linhaCodigo->addWidget(tributacao);
    linhaCodigo->addWidget(rotuloCodigo, 1);
    form->addRow(QStringLiteral("Código de tributação:"), linhaCodigo);

    // Two alternative sets: the first six are created for rent and the Imobiliaria type, cst and
    // cclass for a condominium. The set not created stays null.
    QLineEdit *nbsRes = nullptr;
    QLineEdit *nbsNres = nullptr;
    QCheckBox *ibscbs = nullptr;
    QLineEdit *cstServico = nullptr;
    QLineEdit *cclassServico = nullptr;
    QLineEdit *cindop = nullptr;
    QLineEdit *cst = nullptr;
    QLineEdit *cclass = nullptr;
    if (!condominio) {
        auto *linhaNbs = new QHBoxLayout;
        nbsRes = codigo(c.nbs_res, 9, kPadraoNbs, 120, QStringLiteral("campoNbsRes"), &dialogo);
        nbsNres = codigo(c.nbs_nres, 9, kPadraoNbs, 120, QStringLiteral("campoNbsNres"), &dialogo);
        nbsNres->setToolTip(tipo == Tipo::Aluguel
                                ? QStringLiteral("Para o imóvel comercial (sala, loja, barracão, prédio). Vazio = usa o residencial.")
                                : QStringLiteral("Para o proprietário que só tem imóveis comerciais (sala, loja, barracão, "
                                                 "prédio). Vazio = usa o residencial."));
        linhaNbs->addWidget(nbsRes);
        linhaNbs->addWidget(new QLabel(QStringLiteral("Não residencial:"), &dialogo));
        linhaNbs->addWidget(nbsNres);
        linhaNbs->addStretch();
        form->addRow(QStringLiteral("NBS (residencial):"), linhaNbs);

        ibscbs = new QCheckBox(QStringLiteral("Informar o IBS/CBS (reforma tributária)"), &dialogo);
        ibscbs->setObjectName(QStringLiteral("marcaIbsCbs"));
        ibscbs->setChecked(c.ibscbs);
        ibscbs->setToolTip(QStringLiteral("O grupo do IBS/CBS na nota (CST, classificação, indicador da operação). Se a Sefin "
                                          "recusar por causa dele, desmarque e fale com o suporte."));
        form->addRow(ibscbs);

        auto *linhaIbs = new QHBoxLayout;
        cstServico = codigo(c.cst_servico, 3, QString(), 60, QStringLiteral("campoCst"), &dialogo);
        cclassServico = codigo(c.cclass_servico, 6, QString(), 90, QStringLiteral("campoClassificacao"), &dialogo);
        cindop = codigo(c.cindop, 6, QString(), 90, QStringLiteral("campoIndicador"), &dialogo);
        cindop->setToolTip(tipo == Tipo::Aluguel
                               ? QStringLiteral("Indicador da operação (cIndOp). Sugerido para o aluguel: 020201.")
                               : QStringLiteral("Indicador da operação (cIndOp). Sugerido: 020301 = localidade do imóvel."));
        linhaIbs->addWidget(cstServico);
        linhaIbs->addWidget(new QLabel(QStringLiteral("Classificação:"), &dialogo));
        linhaIbs->addWidget(cclassServico);
        linhaIbs->addWidget(new QLabel(QStringLiteral("Indicador da operação:"), &dialogo));
        linhaIbs->addWidget(cindop);
        linhaIbs->addStretch();
        form->addRow(QStringLiteral("IBS/CBS — CST:"), linhaIbs);
    } else {
        auto *linhaIbs = new QHBoxLayout;
        // Shares its object name with cstServico, as cclass does with cclassServico. Only one of
        // the two sets exists in a given dialog, so a lookup by name still finds a single field.
        cst = codigo(c.cst, 3, QString(), 60, QStringLiteral("campoCst"), &dialogo);
        cst->setToolTip(QStringLiteral("IBS/CBS: o CST (3 dígitos). Sugerido para o condomínio: 410."));
        cclass = codigo(c.c_class_trib, 6, QString(), 90, QStringLiteral("campoClassificacao"), &dialogo);
        cclass->setToolTip(QStringLiteral("IBS/CBS: a classificação tributária (6 dígitos). Sugerido para o condomínio: 410012."));
        linhaIbs->addWidget(cst);
        linhaIbs->addWidget(new QLabel(QStringLiteral("Classificação:"), &dialogo));
        linhaIbs->addWidget(cclass);
        linhaIbs->addStretch();
        form->addRow(QStringLiteral("IBS/CBS — CST:"), linhaIbs);
    }

    auto *aviso = new QLabel(QStringLiteral("⚠️ Confira os códigos, o regime e a alíquota com a sua contabilidade antes de "
                                            "emitir em produção. Em teste (produção restrita), as notas não valem."),
                             &dialogo);
    aviso->setWordWrap(true);
    form->addRow(aviso);

    auto *caixa = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialogo);
    caixa->button(QDialogButtonBox::Save)->setText(QStringLiteral("Salvar"));
    caixa->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    lay->addWidget(caixa);

    // The dialog is the context object of this connection, so it ends together with the dialog. A
    // cancelled file choice returns an empty path and leaves the current one in place.
    connect(escolherArquivo, &QPushButton::clicked, &dialogo, [this, &dialogo, arquivo]() {
        const QString escolhido = QFileDialog::getOpenFileName(&dialogo, QStringLiteral("Certificado A1 ") + deQuem(),
                                                               QString(), QStringLiteral("Certificado (*.pfx *.p12)"));
        if (!escolhido.isEmpty())
            arquivo->setText(escolhido);
    });
    connect(buscarCep, &QPushButton::clicked, &dialogo, [id, tipo, rede, situacaoCep, municipio]() {
        // The CEP comes from the issuer's record, not from anything typed in this dialog, so a
        // missing one has to be filled in there. Each message says which record that is.
        const QString cep = Nfse::cepDoEmitente(id);
        if (cep.isEmpty()) {
            situacaoCep->setText(tipo == Tipo::Aluguel       ? QStringLiteral("O proprietário está sem CEP no cadastro (Pessoas).")
                                 : tipo == Tipo::Imobiliaria ? QStringLiteral("O Meu Cadastro está sem CEP.")
                                                             : QStringLiteral("O condomínio está sem CEP no cadastro."));
            return;
        }
        situacaoCep->setText(QStringLiteral("Buscando..."));
        // The answer arrives later, when the dialog may already be closed and its widgets
        // destroyed. These pointers turn null in that case, and the callback then leaves without
        // touching anything.
        QPointer<QLabel> rotulo(situacaoCep);
        QPointer<QLineEdit> campoMunicipio(municipio);
        CepLookup::buscar(rede, cep, [rotulo, campoMunicipio](const QJsonObject &r) {
            if (!rotulo || !campoMunicipio)
                return;
            // Sem resposta (rede, CEP que não existe): o que foi digitado fica, e o rótulo diz
            if (r.value(QStringLiteral("ibge")).toString().isEmpty()) {
                rotulo->setText(QStringLiteral("Não foi possível buscar o CEP agora; digite o código do município."));
                return;
            }
            // This replaces whatever was typed in the field. Nothing is stored yet: the code goes
            // through the same municipality check on saving as a typed one.
            campoMunicipio->setText(r.value(QStringLiteral("ibge")).toString());
            rotulo->setText(r.value(QStringLiteral("localidade")).toString() + u'/' + r.value(QStringLiteral("uf")).toString());
        });
    });
    if (!condominio) {
        // Shows the Simples rows only for regime "3"; MEI ("2") hides them too. The labels are
        // kept in their own variables so that they disappear with their fields. Hidden fields keep
        // their values, which are still saved.
        const auto simples = [regime, rotuloApuracao, apuracao, rotuloTributosSn, tributosSn]() {
            const bool sn = regime->currentData().toString() == QLatin1String("3");
            // The casts give all four elements the same pointer type, without which the braced
            // list would not compile in this loop.
            for (QWidget *w : {static_cast<QWidget *>(rotuloApuracao), static_cast<QWidget *>(apuracao),
                               static_cast<QWidget *>(rotuloTributosSn), static_cast<QWidget *>(tributosSn)})
                w->setVisible(sn);
        };
        connect(regime, &QComboBox::currentIndexChanged, &dialogo, simples);
        // The signal fires only when the choice changes, so this direct call sets the rows for the
        // regime just loaded. The same goes for ibs below.
        simples();
        // Unticking the box disables the three codes but does not clear them. They are still saved
        // with the rest, so ticking it again later brings them back.
        const auto ibs = [ibscbs, cstServico, cclassServico, cindop]() {
            for (QLineEdit *e : {cstServico, cclassServico, cindop})
                e->setEnabled(ibscbs->isChecked());
        };
        connect(ibscbs, &QCheckBox::toggled, &dialogo, ibs);
        ibs();
    }
    // Takes the place of a direct connection to accept, so a refused value leaves the dialog open
    // with everything typed still there. Capturing by reference works because the handler runs
    // only inside exec, while the locals of configurar are alive.
    connect(caixa, &QDialogButtonBox::accepted, &dialogo, [&]() {
        // O município fora dos 7 dígitos não se grava calado: as notas do mês o recusariam depois
        const QString semMunicipio = Nfse::recusaDoMunicipio(municipio->text());
        if (!semMunicipio.isEmpty()) {
            TextoPuro::informar(&dialogo, QStringLiteral("Nota fiscal"), semMunicipio);
            municipio->setFocus();
            return;
        }
        if (!condominio) {
            const int cIndOp = digitos(cindop->text());
            // The residential NBS is required in full. The non-residential one may be blank or
            // complete: 0 or 9 digits pass, 5 do not. The IBS/CBS codes count only while the box
            // is ticked; then the CST needs 3 digits, the classification 6, and the indicator
            // either none or 6.
            const bool ok = digitos(nbsRes->text()) == 9 && (digitos(nbsNres->text()) == 0 || digitos(nbsNres->text()) == 9)
                            && (!ibscbs->isChecked()
                                || (digitos(cstServico->text()) == 3 && digitos(cclassServico->text()) == 6
                                    && (cIndOp == 0 || cIndOp == 6)));
            if (!ok) {
                TextoPuro::informar(&dialogo, QStringLiteral("Nota fiscal"),
                                         QStringLiteral("O NBS tem 9 dígitos (ex.: 1.1001.11.00); o CST, 3; a "
                                                        "classificação, 6; o indicador da operação, 6."));
                return;
            }
        }
        // Length is enough here because these codes have no dots. The tributação code is required
        // for every type. The condominio test must come before cst and cclass are read, since both
        // are null for the other types.
        if (tributacao->text().trimmed().size() != 6
            || (condominio && (cst->text().trimmed().size() != 3 || cclass->text().trimmed().size() != 6))) {
            TextoPuro::informar(&dialogo, QStringLiteral("Nota fiscal"),
                                     QStringLiteral("O código de tributação tem 6 dígitos; o CST, 3; a classificação, 6."));
            return;
        }
        dialogo.accept();
    });
    connect(caixa, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);

    // Cancelling or closing the dialog ends here, and the working copy is dropped without being
    // stored.
    if (dialogo.exec() != QDialog::Accepted)
        return;

    c.ctrib_nac = tributacao->text().trimmed();
    if (!condominio) {
        c.ibscbs = ibscbs->isChecked();
        // Stored without the dots of the pattern; codigo puts them back in the field the next time
        // the dialog opens.
        c.nbs_res = soDigitos(nbsRes->text());
        c.nbs_nres = soDigitos(nbsNres->text());
        c.cindop = soDigitos(cindop->text());
        c.cst_servico = soDigitos(cstServico->text());
        c.cclass_servico = soDigitos(cclassServico->text());
    } else {
        c.cst = cst->text().trimmed();
        c.c_class_trib = cclass->text().trimmed();
    }
    const QString novoAmbiente = ambiente->currentData().toString();
    // Asks only when moving into production; an issuer already there is not asked again. The
    // default button is No. Any answer but Yes leaves before salvarConfig, so none of the changes
    // made in the dialog is stored, not just the environment.
    if (novoAmbiente == QLatin1String("1") && c.ambiente != QLatin1String("1")) {
        const auto resposta = TextoPuro::perguntar(
            this, QStringLiteral("Produção"),
            QStringLiteral("No ambiente de PRODUÇÃO as notas valem de verdade (e vão para a prefeitura e a "
                           "Receita).\n\nPassar para produção?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (resposta != QMessageBox::Yes)
            return;
    }
    c.ambiente = novoAmbiente;
    // The comparison needs the old path, so it has to run before the assignment below. Without
    // dropping the open certificate, the screen could go on using the one from the previous file.
    if (arquivo->text() != c.certificado_arquivo)
        largarCertificado(); // o próximo uso abre o arquivo novo
    c.certificado_arquivo = arquivo->text();
    c.cod_municipio = municipio->text().trimmed();
    const QString textoSerie = serie->text().trimmed();
    // The number round trip removes leading zeros: "00012" is stored as "12". A blank series
    // becomes "1".
    c.serie = textoSerie.isEmpty() ? QStringLiteral("1") : QString::number(textoSerie.toLongLong());
    c.proximo_teste = proximoTeste->value();
    c.proximo_producao = proximoProducao->value();
    c.descricao_modelo = descricao->toPlainText().trimmed();
    if (!condominio) {
        c.inscricao_municipal = inscricao->text().trimmed();
        c.op_simp_nac = regime->currentData().toString();
        c.reg_ap_trib_sn = apuracao->currentData().toString();
        c.reg_esp_trib = regimeEspecial->currentData().toString();
        // The decimal comma becomes a point in the stored text, so "6,00" is kept as "6.00".
        c.p_tot_trib_sn = tributosSn->text().trimmed().replace(u',', u'.');
        // This block also runs for rent, where the rate field was not created; the stored rate is
        // then left as it was loaded.
        if (aliquota)
            c.aliquota_iss = aliquota->text().trimmed().replace(u',', u'.');
        if (tipo == Tipo::Aluguel) {
            c.trib_issqn = iss->currentData().toString();
            c.piscofins = piscofins->isChecked();
        }
    }
    QString motivo;
    // The reason is filled in by salvarConfig and is added on its own line only when there is one.
    if (!Nfse::salvarConfig(c, &motivo))
        TextoPuro::avisar(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("Não foi possível salvar a configuração.")
                                 + (motivo.isEmpty() ? QString() : QStringLiteral("\n") + motivo));
    // Runs whether or not saving worked, so the screen is loaded again in both cases.
    carregar();
}

// Opens the certificate, asks Nfse::testarConexao to try it and returns at once; the result comes
// in the callback. m_testando stays true from the request to the answer, so only one test runs at
// a time on this screen.
void NfseView::testarCertificado()
{
    // Disabling the button is not enough, because other screens call this method directly.
    if (m_testando)
        return;
    // Comes before the flag and the button are changed: when no certificate is obtained, the
    // method can simply return with nothing to undo.
    const std::shared_ptr<NfseCore::Certificado> cert = certificado();
    if (!cert)
        return;
    const Nfse::Config config = Nfse::config(idGrupo());
    m_testando = true;
    m_testar->setEnabled(false);
    m_testar->setText(QStringLiteral("Testando..."));
    const QString titular = QString::fromStdString(cert->nome);
    // Turns "2026-03-31" into "31/03/2026". A text that is not a date in that form gives an empty
    // string.
    const QString validade = QDate::fromString(cert->validade, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
    // Copied so that the message names the environment that was tested, even if the configuration
    // changes before the answer arrives.
    const QString ambiente = config.ambiente;
    // The screen may be destroyed while the test is under way. The pointer is then null and the
    // callback stops before using any member.
    QPointer<NfseView> tela(this);
    Nfse::testarConexao(ambiente, cert, [tela, titular, validade, ambiente](bool aceito, const QString &mensagem) {
        if (!tela)
            return;
        // The state is restored before the message is shown and on both outcomes, so a refused
        // certificate can be tested again.
        tela->m_testando = false;
        tela->m_testar->setText(QStringLiteral("Testar o certificado"));
        // Leaves it to the screen's usual rules whether the button is enabled, instead of
        // switching it on unconditionally.
        tela->atualizarBotoes();
        // The four texts are passed in a single arg call, which replaces all the markers in one
        // go. With chained calls, a "%" followed by a digit in the holder's name or in the message
        // could be taken for a marker.
        const QString texto = QStringLiteral("Certificado: %1 (válido até %2).\nAmbiente: %3.\n\n%4")
                                  .arg(titular, validade, Nfse::nomeDoAmbiente(ambiente), mensagem);
        if (aceito)
            TextoPuro::informar(tela, QStringLiteral("Certificado"), QStringLiteral("✅ ") + texto);
        else
            TextoPuro::avisar(tela, QStringLiteral("Certificado"), texto);
    });
}
