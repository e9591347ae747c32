#include "imoveis/ImoveisView.h"

#include "banco/Transacao.h"

#include "anuncios/Anuncios.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "comuns/CampoValor.h"
#include "comuns/Dinheiro.h"
#include "comuns/EnderecoWidget.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "condominio/Condominio.h"
#include "imoveis/Imoveis.h"
#include "loteamentos/Loteamentos.h"
#include "loteamentos/LoteamentosTela.h"
#include "nfse/Nfse.h"
#include "nfse/NfseView.h"
#include "pessoas/EscolherPessoa.h"
#include "recebimentos/ContasRecebimento.h"
#include "recebimentos/ContasRecebimentoWidget.h"
#include "usuarios/Usuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitulo = QStringLiteral("Imóveis");

QString dec(double v, int casas) { return QString::number(v, 'f', casas); }

QDoubleSpinBox *novoDecimal(QWidget *pai, double maximo, int casas, const QString &sufixo, int larguraMax)
{
    auto *s = new QDoubleSpinBox(pai);
    s->setRange(0, maximo);
    s->setDecimals(casas);
    s->setSuffix(sufixo);
    if (larguraMax > 0)
        s->setMaximumWidth(larguraMax);
    return s;
}

void selecionarPorDado(QComboBox *combo, const QVariant &dado)
{
    const int i = combo->findData(dado);
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

QString textoSimples(const QPlainTextEdit *t) { return t->toPlainText().trimmed(); }

} // namespace

ImoveisView::ImoveisView(QWidget *parent)
    : TelaBase(parent)
{
    montarTela();
    m_montando = false;
    carregarArvore();
    mostrarNada();
}

// ---------------------------------------------------------------- tela

void ImoveisView::montarTela()
{
    auto *externo = new QVBoxLayout(this);
    externo->setContentsMargins(18, 14, 18, 14);
    m_tituloTela = criarTituloTela(kTitulo, this);
    externo->addWidget(m_tituloTela);
    m_intro = new QLabel(QStringLiteral("Cada <b>imóvel</b> que você aluga ou administra: sala, casa, apartamento, barracão, loja, "
                                        "terreno... Imóveis de um mesmo prédio podem ficar juntos num <b>prédio</b> (só para "
                                        "agrupar) ou num <b>condomínio</b> (com CNPJ, síndico e cotas). Uma casa ou um barracão "
                                        "sozinho é um imóvel avulso."),
                         this);
    m_intro->setTextFormat(Qt::RichText);
    m_intro->setWordWrap(true);
    externo->addWidget(m_intro);

    auto *divisor = new QSplitter(Qt::Horizontal, this);
    externo->addWidget(divisor, 1);

    m_ladoArvore = new QWidget(divisor);
    auto *esq = new QVBoxLayout(m_ladoArvore);
    esq->setContentsMargins(0, 8, 8, 0);
    m_busca = new QLineEdit(m_ladoArvore);
    m_busca->setObjectName(QStringLiteral("buscaArvore"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar por nome, endereço ou matrícula"));
    m_busca->setClearButtonEnabled(true);
    esq->addWidget(m_busca);
    m_inativos = new QCheckBox(QStringLiteral("Mostrar também os inativos"), m_ladoArvore);
    esq->addWidget(m_inativos);
    m_arvore = new QTreeWidget(m_ladoArvore);
    m_arvore->setObjectName(QStringLiteral("arvoreImoveis"));
    m_arvore->setColumnCount(2);
    m_arvore->setHeaderLabels({QStringLiteral("Imóvel"), QStringLiteral("Situação")});
    m_arvore->setSelectionMode(QAbstractItemView::SingleSelection);
    m_arvore->header()->setStretchLastSection(true);
    esq->addWidget(m_arvore, 1);
    auto *novos = new QHBoxLayout;
    m_novoImovel = new QPushButton(QStringLiteral("Novo imóvel"), m_ladoArvore);
    m_novoImovel->setToolTip(QStringLiteral("Cadastrar um imóvel. Com um prédio/condomínio escolhido na lista, ele já entra nele."));
    m_novoGrupo = new QPushButton(QStringLiteral("Novo prédio / condomínio / loteamento"), m_ladoArvore);
    m_novoGrupo->setToolTip(QStringLiteral("Cadastrar um prédio (para agrupar as salas/apartamentos) ou um condomínio"));
    novos->addWidget(m_novoImovel);
    novos->addWidget(m_novoGrupo);
    esq->addLayout(novos);

    auto *direita = new QWidget(divisor);
    auto *dir = new QVBoxLayout(direita);
    dir->setContentsMargins(8, 8, 0, 0);
    m_titulo = new QLabel(direita);
    m_titulo->setObjectName(QStringLiteral("tituloFicha"));
    m_titulo->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    dir->addWidget(m_titulo);
    m_subtitulo = new QLabel(direita);
    m_subtitulo->setObjectName(QStringLiteral("subtituloFicha"));
    m_subtitulo->setWordWrap(true);
    m_subtitulo->setStyleSheet(QStringLiteral("color: palette(mid);"));
    dir->addWidget(m_subtitulo);
    m_paginas = new QStackedWidget(direita);
    m_paginas->addWidget(new QWidget(m_paginas));
    for (QWidget *ficha : {montarFichaImovel(), montarFichaGrupo()}) {
        auto *rolagem = new QScrollArea(m_paginas);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setWidgetResizable(true);
        rolagem->setWidget(ficha);
        m_paginas->addWidget(rolagem);
    }
    dir->addWidget(m_paginas, 1);
    m_barra = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("Alterar"), direita);
    m_alterar->setToolTip(QStringLiteral("Libera a ficha para mudar os dados"));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), direita);
    m_cancelar->setToolTip(QStringLiteral("Desfaz o que foi mudado e trava a ficha de novo"));
    m_salvar = new QPushButton(QStringLiteral("Salvar"), direita);
    m_salvar->setToolTip(QStringLiteral("Grava as mudanças (só acende quando algo ficou diferente)"));
    m_inativar = new QPushButton(QStringLiteral("Inativar"), direita);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), direita);
    m_barra->addWidget(m_alterar);
    m_barra->addWidget(m_cancelar);
    m_barra->addWidget(m_salvar);
    m_barra->addStretch();
    m_barra->addWidget(m_inativar);
    m_barra->addWidget(m_excluir);
    dir->addLayout(m_barra);
    divisor->addWidget(m_ladoArvore);
    divisor->addWidget(direita);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 4);

    connect(m_busca, &QLineEdit::textChanged, this, &ImoveisView::carregarArvore);
    connect(m_inativos, &QCheckBox::toggled, this, &ImoveisView::carregarArvore);
    connect(m_arvore, &QTreeWidget::itemSelectionChanged, this, &ImoveisView::selecionouNaArvore);
    connect(m_novoImovel, &QPushButton::clicked, this, [this]() {
        int grupo = 0;
        if (modo == Imovel)
            grupo = m_grupo->currentData().toInt();
        else if (modo == Grupo)
            grupo = idAtual;
        novoImovel(grupo);
    });
    connect(m_novoGrupo, &QPushButton::clicked, this, &ImoveisView::novoGrupo);
    connect(m_alterar, &QPushButton::clicked, this, &ImoveisView::alterar);
    connect(m_cancelar, &QPushButton::clicked, this, &ImoveisView::cancelar);
    connect(m_salvar, &QPushButton::clicked, this, &ImoveisView::salvarPeloModo);
    connect(m_inativar, &QPushButton::clicked, this, &ImoveisView::inativarOuReativar);
    connect(m_excluir, &QPushButton::clicked, this, &ImoveisView::excluir);
}

QHBoxLayout *ImoveisView::barraDeBotoes() { return usadaComoFicha ? m_barra : nullptr; }

void ImoveisView::usarComoFicha()
{
    m_ladoArvore->hide();
    m_tituloTela->hide();
    m_intro->hide();
    m_inativar->hide();
    m_excluir->hide();
    layout()->setContentsMargins(6, 6, 6, 6);
    usadaComoFicha = true;
}

void ImoveisView::carregarArvore()
{
    if (m_montando)
        return;
    const QString busca = m_busca->text().trimmed();
    const bool todos = m_inativos->isChecked();
    m_arvore->blockSignals(true);
    m_arvore->setUpdatesEnabled(false);
    m_arvore->clear();

    auto contem = [&busca](const QString &t) { return t.contains(busca, Qt::CaseInsensitive); };

    // Unidades: rótulos de todas em poucas consultas, agrupadas pelo id do grupo
    QMap<int, QList<QTreeWidgetItem *>> porGrupo;
    for (const Imoveis::Rotulo &r : Imoveis::rotulos(!todos)) {
        const QString nome = r.identificacao.isEmpty() ? Imoveis::nomeDoTipo(r.tipo) : r.identificacao;
        if (!busca.isEmpty() && !contem(nome) && !contem(r.endereco) && !contem(r.matricula) && !contem(r.enderecoCompleto))
            continue;
        auto *no = new QTreeWidgetItem;
        no->setText(0, r.ativo ? nome : nome + QStringLiteral(" (inativo)"));
        no->setText(1, r.situacao);
        no->setData(0, Qt::UserRole, r.id);
        no->setData(0, Qt::UserRole + 1, 1);
        no->setToolTip(0, Imoveis::nomeDoTipo(r.tipo) + QStringLiteral(" - ") + r.enderecoCompleto);
        porGrupo[r.idGrupo] << no;
    }

    QSqlQuery q;
    if (q.exec(QStringLiteral("SELECT id, tipo, nome, endereco, ativo FROM grupos %1 ORDER BY ")
                   .arg(todos ? QString() : QStringLiteral("WHERE ativo = 1"))
               + DbLocal::ordemAlfabetica(QStringLiteral("nome")))) {
        while (q.next()) {
            const int id = q.value(0).toInt();
            const QString tipo = q.value(1).toString();
            const QString nome = q.value(2).toString();
            const QList<QTreeWidgetItem *> filhos = porGrupo.take(id);
            if (!busca.isEmpty() && !contem(nome) && !contem(q.value(3).toString()) && filhos.isEmpty())
                continue;
            const bool condominio = tipo == QLatin1String("condominio");
            auto *no = new QTreeWidgetItem(m_arvore);
            QString texto = (condominio ? QStringLiteral("🏢 ") : QStringLiteral("🏬 ")) + nome;
            if (q.value(4).toInt() == 0)
                texto += QStringLiteral(" (inativo)");
            no->setText(0, texto);
            no->setText(1, (condominio ? QStringLiteral("condomínio, %1 unidade(s)") : QStringLiteral("prédio, %1 imóvel(is)"))
                               .arg(filhos.size()));
            no->setData(0, Qt::UserRole, id);
            no->setData(0, Qt::UserRole + 1, 2);
            no->addChildren(filhos);
            no->setExpanded(true);
        }
    }
    // O que sobrou no mapa: avulsos e unidades de grupos não listados
    QList<QTreeWidgetItem *> avulsos;
    for (auto it = porGrupo.begin(); it != porGrupo.end(); ++it)
        avulsos << it.value();
    if (!avulsos.isEmpty()) {
        auto *no = new QTreeWidgetItem(m_arvore);
        no->setText(0, QStringLiteral("🏠 Imóveis avulsos"));
        no->setText(1, QStringLiteral("%1 imóvel(is)").arg(avulsos.size()));
        no->setData(0, Qt::UserRole, 0);
        no->setData(0, Qt::UserRole + 1, 0);
        no->setFlags(no->flags() & ~Qt::ItemIsSelectable);
        no->addChildren(avulsos);
        no->setExpanded(true);
    }
    m_arvore->resizeColumnToContents(0);
    m_arvore->setUpdatesEnabled(true);
    selecionarNaArvore(modo, idAtual);
    m_arvore->blockSignals(false);
}

void ImoveisView::selecionarNaArvore(Modo m, int id)
{
    if (m == Nada || id == 0)
        return;
    const bool bloqueado = m_arvore->blockSignals(true);
    const int tipo = m == Imovel ? 1 : 2;
    for (QTreeWidgetItemIterator it(m_arvore); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == tipo && (*it)->data(0, Qt::UserRole).toInt() == id) {
            m_arvore->setCurrentItem(*it);
            break;
        }
    }
    m_arvore->blockSignals(bloqueado);
}

void ImoveisView::limparSelecaoDaArvore()
{
    const bool bloqueado = m_arvore->blockSignals(true);
    m_arvore->clearSelection();
    m_arvore->setCurrentItem(nullptr);
    m_arvore->blockSignals(bloqueado);
}

void ImoveisView::selecionouNaArvore()
{
    QTreeWidgetItem *no = m_arvore->currentItem();
    if (!no)
        return;
    const int tipo = no->data(0, Qt::UserRole + 1).toInt();
    const int id = no->data(0, Qt::UserRole).toInt();
    if (tipo == 0)
        return;
    if (((tipo == 1 && modo == Imovel) || (tipo == 2 && modo == Grupo)) && id == idAtual && !editando)
        return;
    if (editando && !podeSair()) {
        selecionarNaArvore(modo, idAtual);
        return;
    }
    if (tipo == 1)
        mostrarImovel(id);
    else
        mostrarGrupo(id);
}

void ImoveisView::mostrarNada()
{
    editando = false;
    modo = Nada;
    idAtual = 0;
    m_paginas->setCurrentIndex(0);
    m_titulo->setText(QStringLiteral("Escolha um imóvel ou um prédio/condomínio na lista."));
    m_subtitulo->setText(QStringLiteral("Ou cadastre um novo pelos botões embaixo da lista."));
    atualizarBotoes();
}

void ImoveisView::alterar()
{
    if (modo == Nada || idAtual == 0)
        return;
    editando = true;
    valoresIniciais = valoresDaFicha();
    travar(false);
    atualizarBotoes();
}

void ImoveisView::cancelar()
{
    editando = false;
    if (idAtual > 0) {
        if (modo == Grupo)
            mostrarGrupo(idAtual);
        else if (modo == Imovel)
            mostrarImovel(idAtual);
        else
            mostrarNada();
    } else {
        mostrarNada();
    }
}

void ImoveisView::salvarPeloModo()
{
    if (modo == Nada)
        return;
    if (salvar())
        return; // salvar já avisou
}

bool ImoveisView::salvar()
{
    bool ok = false;
    if (modo == Grupo)
        ok = salvarGrupo();
    else if (modo == Imovel)
        ok = salvarImovel();
    if (ok)
        Q_EMIT mudou();
    return ok;
}

bool ImoveisView::fichaMudou() const { return editando && valoresDaFicha() != valoresIniciais; }

bool ImoveisView::podeSair()
{
    if (!editando || valoresDaFicha() == valoresIniciais)
        return true;
    QMessageBox caixa(QMessageBox::Question, kTitulo, QStringLiteral("A ficha tem mudanças que não foram salvas."),
                      QMessageBox::NoButton, this);
    QPushButton *salvarBtn = caixa.addButton(QStringLiteral("Salvar"), QMessageBox::AcceptRole);
    QPushButton *descartar = caixa.addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    QPushButton *cancelarBtn = caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    caixa.setEscapeButton(cancelarBtn);
    caixa.exec();
    if (caixa.clickedButton() == salvarBtn)
        return salvar();
    if (caixa.clickedButton() == descartar) {
        editando = false;
        if (idAtual < 1)
            mostrarNada();
        else if (modo == Grupo)
            mostrarGrupo(idAtual);
        else if (modo == Imovel)
            mostrarImovel(idAtual);
        else
            mostrarNada();
        return true;
    }
    return false;
}

void ImoveisView::inativarOuReativar()
{
    if (modo == Nada || idAtual == 0)
        return;
    const bool grupo = modo == Grupo;
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, &erro)) {
        QMessageBox::warning(this, kTitulo, erro);
        return;
    }
    const bool inativar = ativoAtual;
    if (inativar) {
        QString texto = QStringLiteral("Inativar <b>%1</b>?<br><br>Sai da lista, mas nada é apagado. Dá para reativar depois "
                                       "(marque \"Mostrar também os inativos\").")
                            .arg(m_titulo->text().toHtmlEscaped());
        if (!grupo && Imoveis::situacao(idAtual) != QStringLiteral("Disponível"))
            texto += QStringLiteral("<br><br>Atenção: o imóvel ainda está <b>alugado</b> (contrato ativo).");
        if (QMessageBox::question(this, QStringLiteral("Inativar"), texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    if (!Imoveis::definirAtivo(grupo, idAtual, !inativar, &erro)) {
        QMessageBox::critical(this, kTitulo, erro);
        return;
    }
    Q_EMIT mudou();
    const int id = idAtual;
    if (!inativar || m_inativos->isChecked()) {
        carregarArvore();
        if (grupo)
            mostrarGrupo(id);
        else
            mostrarImovel(id);
    } else {
        mostrarNada();
        carregarArvore();
    }
}

void ImoveisView::excluir()
{
    if (modo == Nada || idAtual == 0)
        return;
    const bool grupo = modo == Grupo;
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 3, &erro)) {
        QMessageBox::warning(this, kTitulo, erro);
        return;
    }
    const QString motivo = grupo ? Imoveis::motivoParaNaoExcluirGrupo(idAtual) : Imoveis::motivoParaNaoExcluir(idAtual);
    if (!motivo.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Excluir"),
                                 (grupo ? QStringLiteral("Este prédio / condomínio / loteamento") : QStringLiteral("Este imóvel"))
                                     + QStringLiteral(" não pode ser apagado: ") + motivo
                                     + QStringLiteral(". O histórico ficaria sem ele.\n\nUse \"Inativar\": sai da lista e nada se perde."));
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Excluir"),
                              QStringLiteral("Apagar <b>%1</b>?<br><br>Isso não tem volta.").arg(m_titulo->text().toHtmlEscaped()),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!Imoveis::excluir(grupo, idAtual, &erro)) {
        QMessageBox::critical(this, kTitulo, erro);
        return;
    }
    Q_EMIT mudou();
    mostrarNada();
    carregarArvore();
}

void ImoveisView::atualizarBotoes()
{
    if (m_montando)
        return;
    const bool temRegistro = modo != Nada && idAtual > 0;
    m_alterar->setVisible(!editando);
    m_alterar->setEnabled(temRegistro);
    m_cancelar->setVisible(editando);
    m_salvar->setEnabled(editando && (idAtual == 0 || valoresDaFicha() != valoresIniciais));
    m_inativar->setEnabled(temRegistro && !editando);
    if (ativoAtual) {
        m_inativar->setText(QStringLiteral("Inativar"));
        m_inativar->setToolTip(QStringLiteral("Tira da lista sem apagar nada (dá para reativar depois)"));
    } else {
        m_inativar->setText(QStringLiteral("Reativar"));
        m_inativar->setToolTip(QStringLiteral("Volta a mostrar na lista"));
    }
    m_excluir->setEnabled(temRegistro && !editando);
    m_excluir->setToolTip(modo == Grupo ? QStringLiteral("Apaga o prédio/condomínio. Só é possível sem imóveis dentro dele.")
                                        : QStringLiteral("Apaga o imóvel. Só é possível sem contratos, cotas ou lançamentos."));
    m_novoImovel->setEnabled(!editando);
    m_novoGrupo->setEnabled(!editando);
}

void ImoveisView::travar(bool travado)
{
    for (QLineEdit *e : {m_identificacao, m_complemento, m_matricula, m_iptu, m_entrega, m_mapa, m_nome, m_cnpj, m_matriculaGrupo})
        e->setReadOnly(travado);
    m_endereco->setSomenteLeitura(travado);
    m_enderecoGrupo->setSomenteLeitura(travado);
    m_observacoes->setReadOnly(travado);
    m_observacoesGrupo->setReadOnly(travado);
    QList<QWidget *> desligar = {m_tipo, m_grupo, m_mesmoEndereco, m_area, m_mobiliado, m_quartos, m_suites, m_banheiros,
                                 m_salas, m_vagas, m_areaTotal, m_areaTerreno, m_frente, m_obra, m_obraPct, m_escolherCaptador,
                                 m_semCaptador, m_exclusividade, m_comissao, m_fracao, m_adicionarProprietario,
                                 m_retirarProprietario, m_tipoGrupo, m_vencimento, m_escolherSindico, m_tirarSindico, m_modo,
                                 m_divisao, m_cotaPadrao, m_fundo, m_multa, m_juros};
    for (QCheckBox *c : m_formas)
        desligar << c;
    for (QCheckBox *c : m_caracteristicas)
        desligar << c;
    for (int r = 0; r < m_proprietarios->rowCount(); ++r)
        if (QWidget *w = m_proprietarios->cellWidget(r, 1))
            desligar << w;
    for (QWidget *w : desligar)
        w->setEnabled(!travado);
    atualizarCamposDeVenda();
    for (QPushButton *b : {m_configurarNota, m_testarCertificado, m_cadastrarNoGrupo})
        b->setEnabled(travado && idAtual > 0);
    atualizarBotoesDosLotes(travado);
}

QString ImoveisView::tituloDaFicha() const { return m_titulo->text(); }

void ImoveisView::abrirImovel(int id, bool paraAlterar)
{
    mostrarImovel(id);
    if (paraAlterar)
        alterar();
}

void ImoveisView::abrirGrupo(int id, bool paraAlterar)
{
    mostrarGrupo(id);
    if (paraAlterar)
        alterar();
}

void ImoveisView::comecarNovoImovel(int idGrupo) { novoImovel(idGrupo); }

void ImoveisView::comecarNovoGrupo() { novoGrupo(); }

void ImoveisView::pedirInativar(bool grupo, int id)
{
    if (grupo)
        mostrarGrupo(id);
    else
        mostrarImovel(id);
    inativarOuReativar();
}

void ImoveisView::pedirExcluir(bool grupo, int id)
{
    if (grupo)
        mostrarGrupo(id);
    else
        mostrarImovel(id);
    excluir();
}

// ---------------------------------------------------------------- valores da ficha

QMap<QString, QString> ImoveisView::valoresDaFicha() const
{
    QMap<QString, QString> v;
    if (modo == Imovel) {
        const int grupo = m_grupo->currentData().toInt();
        if (grupo >= 1 && m_mesmoEndereco->isChecked()) {
            for (const char *k : {"cep", "endereco", "nr", "bairro", "cidade", "uf"})
                v.insert(QString::fromLatin1(k), QString());
            v.insert(QStringLiteral("complemento"), m_complemento->text().trimmed());
        } else {
            const QMap<QString, QString> e = m_endereco->valores();
            for (auto it = e.cbegin(); it != e.cend(); ++it)
                v.insert(it.key(), it.value());
        }
        v.insert(QStringLiteral("tipo"), m_tipo->currentData().toString());
        v.insert(QStringLiteral("identificacao"), m_identificacao->text().simplified());
        v.insert(QStringLiteral("id_grupo"), QString::number(grupo));
        v.insert(QStringLiteral("area_m2"), dec(m_area->value(), 2));
        v.insert(QStringLiteral("quartos"), QString::number(m_quartos->value()));
        v.insert(QStringLiteral("suites"), QString::number(m_suites->value()));
        v.insert(QStringLiteral("banheiros"), QString::number(m_banheiros->value()));
        v.insert(QStringLiteral("vagas"), QString::number(m_vagas->value()));
        v.insert(QStringLiteral("mobiliado"), m_mobiliado->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        v.insert(QStringLiteral("salas"), QString::number(m_salas->value()));
        v.insert(QStringLiteral("area_total_m2"), dec(m_areaTotal->value(), 2));
        v.insert(QStringLiteral("area_terreno_m2"), dec(m_areaTerreno->value(), 2));
        v.insert(QStringLiteral("frente_m"), dec(m_frente->value(), 2));
        const QString obra = m_obra->currentData().toString();
        const bool emObra = obra == QLatin1String("em_obra");
        v.insert(QStringLiteral("situacao_obra"), obra);
        v.insert(QStringLiteral("obra_pct"), emObra ? QString::number(m_obraPct->value()) : QStringLiteral("0"));
        QString entrega;
        if (emObra) {
            const QDate d = QDate::fromString(QStringLiteral("01/") + m_entrega->text(), QStringLiteral("dd/MM/yyyy"));
            if (d.isValid())
                entrega = d.toString(QStringLiteral("yyyy-MM"));
        }
        v.insert(QStringLiteral("entrega"), entrega);
        QStringList aceita;
        for (QCheckBox *c : m_formas)
            if (c->isChecked())
                aceita << c->property("codigo").toString();
        v.insert(QStringLiteral("aceita"), aceita.join(QLatin1Char(',')));
        v.insert(QStringLiteral("caracteristicas"), QStringList(caracteristicasMarcadas()).join(QLatin1Char(',')));
        const QString mapa = m_mapa->text().trimmed();
        double lat = 0, lon = 0;
        if (mapa.isEmpty()) {
            v.insert(QStringLiteral("latitude"), dec(0, 7));
            v.insert(QStringLiteral("longitude"), dec(0, 7));
        } else if (Imoveis::lerCoordenadas(mapa, &lat, &lon)) {
            v.insert(QStringLiteral("latitude"), dec(lat, 7));
            v.insert(QStringLiteral("longitude"), dec(lon, 7));
        } else {
            v.insert(QStringLiteral("latitude"), QLatin1Char('?') + mapa);
            v.insert(QStringLiteral("longitude"), QLatin1Char('?') + mapa);
        }
        v.insert(QStringLiteral("id_captador"), QString::number(idCaptador));
        v.insert(QStringLiteral("exclusividade_ate"), m_exclusividade->isChecked()
                                                          ? m_exclusividadeAte->date().toString(QStringLiteral("yyyy-MM-dd"))
                                                          : QString());
        v.insert(QStringLiteral("comissao_venda_pct"), dec(m_comissao->value(), 2));
        v.insert(QStringLiteral("matricula"), m_matricula->text().trimmed());
        v.insert(QStringLiteral("inscricao_iptu"), m_iptu->text().trimmed());
        v.insert(QStringLiteral("fracao_ideal"), dec(m_grupoEhCondominio ? m_fracao->value() : 0.0, 4));
        v.insert(QStringLiteral("observacoes"), textoSimples(m_observacoes));
        QStringList donos;
        for (const auto &p : proprietariosDaFicha())
            donos << QStringLiteral("%1:%2").arg(p.first).arg(dec(p.second, 2));
        v.insert(QStringLiteral("#proprietarios"), donos.join(QLatin1Char(';')));
    } else if (modo == Grupo) {
        const QMap<QString, QString> e = m_enderecoGrupo->valores();
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            v.insert(it.key(), it.value());
        const QString tipo = tipoDoGrupoNaFicha();
        const bool condominio = tipo == QLatin1String("condominio");
        v.insert(QStringLiteral("tipo"), tipo);
        v.insert(QStringLiteral("nome"), m_nome->text().simplified());
        v.insert(QStringLiteral("cnpj"), condominio || tipo == QLatin1String("loteamento") ? m_cnpj->text().trimmed() : QString());
        v.insert(QStringLiteral("id_sindico"), condominio ? QString::number(idSindico) : QStringLiteral("0"));
        v.insert(QStringLiteral("dia_vencimento"), QString::number(m_vencimento->value()));
        v.insert(QStringLiteral("observacoes"), textoSimples(m_observacoesGrupo));
        if (condominio) {
            v.insert(QStringLiteral("@modo"), m_modo->currentData().toString());
            v.insert(QStringLiteral("@divisao"), m_divisao->currentData().toString());
            v.insert(QStringLiteral("@cota_padrao"), dec(m_cotaPadrao->centavos() / 100.0, 2));
            v.insert(QStringLiteral("@fundo"), dec(m_fundo->value(), 2));
            v.insert(QStringLiteral("@multa"), dec(m_multa->value(), 2));
            v.insert(QStringLiteral("@juros"), dec(m_juros->value(), 2));
        }
        v.insert(QStringLiteral("#matricula"), tipo == QLatin1String("loteamento") ? m_matriculaGrupo->text().trimmed() : QString());
    }
    return v;
}

// ---------------------------------------------------------------- ficha da unidade

QWidget *ImoveisView::montarFichaImovel()
{
    auto *ficha = new QWidget(this);
    ficha->setObjectName(QStringLiteral("fichaImovel"));
    auto *lay = new QVBoxLayout(ficha);
    lay->setContentsMargins(0, 0, 0, 0);
    auto novoForm = []() {
        auto *f = new QFormLayout;
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return f;
    };
    auto *form = novoForm();
    lay->addLayout(form);

    m_tipo = new QComboBox(ficha);
    m_tipo->setObjectName(QStringLiteral("tipoImovel"));
    for (const auto &p : Imoveis::tipos())
        m_tipo->addItem(p.second, p.first);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    m_identificacao = new QLineEdit(ficha);
    m_identificacao->setObjectName(QStringLiteral("identificacao"));
    m_identificacao->setPlaceholderText(QStringLiteral("ex.: Sala 3, Apto 201, Casa da Rua das Flores, Barracão 2"));
    m_identificacao->setToolTip(QStringLiteral("O nome curto do imóvel: é assim que ele aparece nas listas, nos avisos e nos recibos"));
    form->addRow(QStringLiteral("Identificação:"), m_identificacao);
    m_grupo = new QComboBox(ficha);
    m_grupo->setObjectName(QStringLiteral("grupoDoImovel"));
    m_grupo->setToolTip(QStringLiteral("O prédio ou condomínio de que o imóvel faz parte (ou nenhum, se for avulso)"));
    form->addRow(QStringLiteral("Prédio / condomínio:"), m_grupo);
    m_mesmoEndereco = new QCheckBox(QStringLiteral("Mesmo endereço do prédio / condomínio"), ficha);
    m_mesmoEndereco->setObjectName(QStringLiteral("mesmoEndereco"));
    form->addRow(QString(), m_mesmoEndereco);
    m_rotuloComplemento = new QLabel(QStringLiteral("Complemento:"), ficha);
    m_complemento = new QLineEdit(ficha);
    m_complemento->setObjectName(QStringLiteral("complementoNoGrupo"));
    m_complemento->setPlaceholderText(QStringLiteral("ex.: sala 3, apto 201, bloco B"));
    form->addRow(m_rotuloComplemento, m_complemento);
    m_endereco = new EnderecoWidget(true, ficha);
    m_endereco->setObjectName(QStringLiteral("enderecoImovel"));
    form->addRow(m_endereco);

    auto *linhaArea = new QHBoxLayout;
    m_area = novoDecimal(ficha, 9999999, 2, QStringLiteral(" m²"), 160);
    m_mobiliado = new QCheckBox(QStringLiteral("Mobiliado"), ficha);
    linhaArea->addWidget(m_area);
    linhaArea->addSpacing(16);
    linhaArea->addWidget(m_mobiliado);
    linhaArea->addStretch();
    form->addRow(QStringLiteral("Área privativa / útil:"), linhaArea);

    auto *linhaComodos = new QHBoxLayout;
    const QList<QPair<QString, int>> comodos = {{QStringLiteral("Quartos"), 20}, {QStringLiteral("Suítes"), 20},
                                                {QStringLiteral("Banheiros"), 20}, {QStringLiteral("Salas"), 20},
                                                {QStringLiteral("Vagas"), 50}};
    QList<QSpinBox *> contadores;
    for (int i = 0; i < comodos.size(); ++i) {
        if (i > 0)
            linhaComodos->addSpacing(10);
        linhaComodos->addWidget(new QLabel(comodos.at(i).first + QLatin1Char(':'), ficha));
        auto *s = new QSpinBox(ficha);
        s->setRange(0, comodos.at(i).second);
        linhaComodos->addWidget(s);
        contadores << s;
    }
    linhaComodos->addStretch();
    m_quartos = contadores.at(0);
    m_suites = contadores.at(1);
    m_banheiros = contadores.at(2);
    m_salas = contadores.at(3);
    m_vagas = contadores.at(4);
    form->addRow(QStringLiteral("Cômodos:"), linhaComodos);
    m_matricula = new QLineEdit(ficha);
    m_matricula->setToolTip(QStringLiteral("Número da matrícula no Registro de Imóveis (vai para o contrato)"));
    form->addRow(QStringLiteral("Matrícula:"), m_matricula);
    m_iptu = new QLineEdit(ficha);
    form->addRow(QStringLiteral("Inscrição do IPTU:"), m_iptu);
    m_rotuloFracao = new QLabel(QStringLiteral("Fração ideal:"), ficha);
    m_fracao = novoDecimal(ficha, 100, 4, QStringLiteral(" %"), 160);
    m_fracao->setToolTip(QStringLiteral("A parte da unidade no condomínio (está na convenção). Serve para o rateio das despesas."));
    form->addRow(m_rotuloFracao, m_fracao);

    lay->addSpacing(6);
    auto *venda = new QGroupBox(QStringLiteral("Venda e anúncio"), ficha);
    auto *formVenda = novoForm();
    venda->setLayout(formVenda);
    auto *linhaAreas = new QHBoxLayout;
    const QList<QPair<QString, QString>> areas = {{QStringLiteral("Total:"), QStringLiteral(" m²")},
                                                  {QStringLiteral("Terreno:"), QStringLiteral(" m²")},
                                                  {QStringLiteral("Frente:"), QStringLiteral(" m")}};
    QList<QDoubleSpinBox *> camposArea;
    for (int i = 0; i < areas.size(); ++i) {
        if (i > 0)
            linhaAreas->addSpacing(10);
        linhaAreas->addWidget(new QLabel(areas.at(i).first, venda));
        auto *s = novoDecimal(venda, 99999999, 2, areas.at(i).second, 150);
        linhaAreas->addWidget(s);
        camposArea << s;
    }
    linhaAreas->addStretch();
    m_areaTotal = camposArea.at(0);
    m_areaTotal->setToolTip(QStringLiteral("A área total (com as áreas comuns, garagem...), como na matrícula"));
    m_areaTerreno = camposArea.at(1);
    m_frente = camposArea.at(2);
    m_frente->setToolTip(QStringLiteral("A frente do terreno, em metros"));
    formVenda->addRow(QStringLiteral("Outras áreas:"), linhaAreas);

    auto *linhaObra = new QHBoxLayout;
    m_obra = new QComboBox(venda);
    m_obra->setObjectName(QStringLiteral("situacaoObra"));
    for (const auto &p : Imoveis::situacoesDaObra())
        m_obra->addItem(p.second, p.first);
    linhaObra->addWidget(m_obra);
    linhaObra->addSpacing(10);
    m_obraExtra = new QWidget(venda);
    auto *extra = new QHBoxLayout(m_obraExtra);
    extra->setContentsMargins(0, 0, 0, 0);
    m_obraPct = new QSpinBox(m_obraExtra);
    m_obraPct->setRange(0, 100);
    m_obraPct->setSuffix(QStringLiteral(" % pronta"));
    extra->addWidget(m_obraPct);
    extra->addSpacing(10);
    extra->addWidget(new QLabel(QStringLiteral("Entrega:"), m_obraExtra));
    m_entrega = new QLineEdit(m_obraExtra);
    m_entrega->setObjectName(QStringLiteral("entrega"));
    m_entrega->setInputMask(QStringLiteral("00/0000;_"));
    m_entrega->setMaximumWidth(90);
    m_entrega->setToolTip(QStringLiteral("O mês e o ano da entrega (ex.: 06/2027)"));
    extra->addWidget(m_entrega);
    linhaObra->addWidget(m_obraExtra);
    linhaObra->addStretch();
    formVenda->addRow(QStringLiteral("Situação:"), linhaObra);

    auto *linhaAceita = new QHBoxLayout;
    for (const auto &p : Imoveis::formasAceitas()) {
        auto *c = new QCheckBox(p.second, venda);
        c->setProperty("codigo", p.first);
        linhaAceita->addWidget(c);
        m_formas << c;
    }
    linhaAceita->addStretch();
    formVenda->addRow(QStringLiteral("Aceita:"), linhaAceita);

    auto *caixaCarac = new QWidget(venda);
    auto *layCarac = new QVBoxLayout(caixaCarac);
    layCarac->setContentsMargins(0, 0, 0, 0);
    m_painelCaracteristicas = new QWidget(caixaCarac);
    m_painelCaracteristicas->setObjectName(QStringLiteral("painelCaracteristicas"));
    m_gradeCaracteristicas = new QGridLayout(m_painelCaracteristicas);
    m_gradeCaracteristicas->setContentsMargins(0, 0, 0, 0);
    m_gradeCaracteristicas->setHorizontalSpacing(16);
    layCarac->addWidget(m_painelCaracteristicas);
    auto *editarLista = new QPushButton(QStringLiteral("Editar a lista..."), caixaCarac);
    editarLista->setToolTip(QStringLiteral("Acrescentar, renomear, mudar a ordem ou esconder as características (vale para todos os imóveis)"));
    layCarac->addWidget(editarLista, 0, Qt::AlignLeft);
    formVenda->addRow(QStringLiteral("Características:"), caixaCarac);

    auto *linhaMapa = new QHBoxLayout;
    m_mapa = new QLineEdit(venda);
    m_mapa->setObjectName(QStringLiteral("mapa"));
    m_mapa->setPlaceholderText(QStringLiteral("ex.: -27.217210, -52.031083"));
    m_mapa->setToolTip(QStringLiteral("A posição do imóvel no mapa (latitude, longitude).<br>No Google Maps: clique com o botão direito "
                                      "em cima do imóvel e clique nos números que aparecem (eles são copiados); depois cole aqui."));
    auto *verMapa = new QPushButton(QStringLiteral("Ver no mapa"), venda);
    verMapa->setToolTip(QStringLiteral("Abre o Google Maps nesta posição, para conferir"));
    linhaMapa->addWidget(m_mapa, 1);
    linhaMapa->addWidget(verMapa);
    formVenda->addRow(QStringLiteral("Mapa:"), linhaMapa);
    lay->addWidget(venda);

    auto *captacao = new QGroupBox(QStringLiteral("Captação (só para a imobiliária: não vai ao site)"), ficha);
    auto *formCapt = novoForm();
    captacao->setLayout(formCapt);
    auto *linhaCapt = new QHBoxLayout;
    m_captador = new QLabel(captacao);
    m_captador->setObjectName(QStringLiteral("captador"));
    m_escolherCaptador = new QPushButton(QStringLiteral("Escolher..."), captacao);
    m_semCaptador = new QPushButton(QStringLiteral("Sem captador"), captacao);
    linhaCapt->addWidget(m_captador, 1);
    linhaCapt->addWidget(m_escolherCaptador);
    linhaCapt->addWidget(m_semCaptador);
    formCapt->addRow(QStringLiteral("Captador:"), linhaCapt);
    auto *linhaExcl = new QHBoxLayout;
    m_exclusividade = new QCheckBox(QStringLiteral("Com exclusividade até"), captacao);
    m_exclusividadeAte = new QDateEdit(captacao);
    m_exclusividadeAte->setCalendarPopup(true);
    m_exclusividadeAte->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_exclusividadeAte->setDate(QDate::currentDate().addMonths(6));
    linhaExcl->addWidget(m_exclusividade);
    linhaExcl->addWidget(m_exclusividadeAte);
    linhaExcl->addStretch();
    formCapt->addRow(QStringLiteral("Exclusividade:"), linhaExcl);
    m_comissao = novoDecimal(captacao, 100, 2, QStringLiteral(" %"), 120);
    m_comissao->setToolTip(QStringLiteral("A comissão de venda combinada com o proprietário (sugestão para a venda)"));
    formCapt->addRow(QStringLiteral("Comissão de venda:"), m_comissao);
    lay->addWidget(captacao);

    lay->addSpacing(6);
    auto *linhaDonos = new QHBoxLayout;
    auto *rotuloDonos = new QLabel(QStringLiteral("<b>Proprietário(s)</b>"), ficha);
    rotuloDonos->setTextFormat(Qt::RichText);
    linhaDonos->addWidget(rotuloDonos);
    linhaDonos->addSpacing(12);
    m_adicionarProprietario = new QPushButton(QStringLiteral("Adicionar proprietário"), ficha);
    m_retirarProprietario = new QPushButton(QStringLiteral("Retirar"), ficha);
    m_retirarProprietario->setToolTip(QStringLiteral("Retira da lista o proprietário escolhido"));
    linhaDonos->addWidget(m_adicionarProprietario);
    linhaDonos->addWidget(m_retirarProprietario);
    linhaDonos->addStretch();
    lay->addLayout(linhaDonos);
    m_proprietarios = new QTableWidget(0, 2, ficha);
    m_proprietarios->setObjectName(QStringLiteral("tabelaProprietarios"));
    m_proprietarios->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Parte")});
    m_proprietarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_proprietarios->setSelectionMode(QAbstractItemView::SingleSelection);
    m_proprietarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_proprietarios->verticalHeader()->hide();
    m_proprietarios->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_proprietarios->setMaximumHeight(120);
    lay->addWidget(m_proprietarios);
    auto *formObs = novoForm();
    m_observacoes = new QPlainTextEdit(ficha);
    m_observacoes->setMaximumHeight(80);
    formObs->addRow(QStringLiteral("Observações:"), m_observacoes);
    lay->addLayout(formObs);
    lay->addStretch();

    montarCaracteristicas({});

    auto campos = [this]() {
        atualizarCamposDoImovel();
        atualizarBotoes();
    };
    auto venda2 = [this]() {
        atualizarCamposDeVenda();
        atualizarBotoes();
    };
    connect(m_grupo, &QComboBox::currentIndexChanged, this, campos);
    connect(m_mesmoEndereco, &QCheckBox::toggled, this, campos);
    connect(m_obra, &QComboBox::currentIndexChanged, this, venda2);
    connect(m_exclusividade, &QCheckBox::toggled, this, venda2);
    connect(m_adicionarProprietario, &QPushButton::clicked, this, &ImoveisView::adicionarProprietario);
    connect(m_retirarProprietario, &QPushButton::clicked, this, &ImoveisView::removerProprietario);
    connect(editarLista, &QPushButton::clicked, this, [this]() {
        const QList<QString> marcadas = caracteristicasMarcadas();
        if (Imoveis::editarCaracteristicas(this))
            montarCaracteristicas(marcadas);
    });
    connect(verMapa, &QPushButton::clicked, this, &ImoveisView::verNoMapa);
    connect(m_escolherCaptador, &QPushButton::clicked, this, [this]() {
        const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o captador (o corretor que trouxe o imóvel)"), 0, QString());
        if (id > 0) {
            idCaptador = id;
            mostrarCaptador();
            atualizarBotoes();
        }
    });
    connect(m_semCaptador, &QPushButton::clicked, this, [this]() {
        idCaptador = 0;
        mostrarCaptador();
        atualizarBotoes();
    });
    auto botoes = [this]() { atualizarBotoes(); };
    for (QLineEdit *e : {m_identificacao, m_complemento, m_matricula, m_iptu, m_entrega, m_mapa})
        connect(e, &QLineEdit::textChanged, this, botoes);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, botoes);
    connect(m_endereco, &EnderecoWidget::mudou, this, botoes);
    for (QDoubleSpinBox *s : {m_area, m_fracao, m_areaTotal, m_areaTerreno, m_frente, m_comissao})
        connect(s, &QDoubleSpinBox::valueChanged, this, botoes);
    for (QSpinBox *s : {m_quartos, m_suites, m_banheiros, m_salas, m_vagas, m_obraPct})
        connect(s, &QSpinBox::valueChanged, this, botoes);
    connect(m_mobiliado, &QCheckBox::toggled, this, botoes);
    for (QCheckBox *c : m_formas)
        connect(c, &QCheckBox::toggled, this, botoes);
    connect(m_exclusividadeAte, &QDateEdit::dateChanged, this, botoes);
    connect(m_observacoes, &QPlainTextEdit::textChanged, this, botoes);
    return ficha;
}

void ImoveisView::preencherComboGrupos(int grupoDaUnidade)
{
    const bool bloqueado = m_grupo->blockSignals(true);
    m_grupo->clear();
    m_grupo->addItem(QStringLiteral("Nenhum (imóvel avulso)"), 0);
    // O grupo da própria unidade entra mesmo inativo: sem ele, salvar a tornaria avulsa.
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT id, nome, tipo, ativo FROM grupos WHERE ativo = 1 OR id = ? ORDER BY ")
              + DbLocal::ordemAlfabetica(QStringLiteral("nome")));
    q.addBindValue(grupoDaUnidade);
    if (q.exec())
        while (q.next()) {
            QString texto = q.value(1).toString();
            if (q.value(2).toString() == QLatin1String("condominio"))
                texto += QStringLiteral(" (condomínio)");
            if (q.value(3).toInt() != 1)
                texto += QStringLiteral(" (inativo)");
            m_grupo->addItem(texto, q.value(0).toInt());
        }
    m_grupo->blockSignals(bloqueado);
}

void ImoveisView::atualizarCamposDoImovel()
{
    const int grupo = m_grupo->currentData().toInt();
    bool mesmo = false;
    m_grupoEhCondominio = false;
    if (grupo >= 1) {
        QSqlQuery q;
        q.prepare(QStringLiteral("SELECT tipo FROM grupos WHERE id = ?"));
        q.addBindValue(grupo);
        if (q.exec() && q.next())
            m_grupoEhCondominio = q.value(0).toString() == QLatin1String("condominio");
        mesmo = m_mesmoEndereco->isChecked();
    }
    m_mesmoEndereco->setVisible(grupo >= 1);
    m_usaEnderecoDoGrupo = grupo >= 1 && mesmo;
    m_endereco->setVisible(!m_usaEnderecoDoGrupo);
    m_rotuloComplemento->setVisible(m_usaEnderecoDoGrupo);
    m_complemento->setVisible(m_usaEnderecoDoGrupo);
    m_rotuloFracao->setVisible(m_grupoEhCondominio);
    m_fracao->setVisible(m_grupoEhCondominio);
}

void ImoveisView::atualizarCamposDeVenda()
{
    m_obraExtra->setVisible(m_obra->currentData().toString() == QLatin1String("em_obra"));
    m_exclusividadeAte->setEnabled(m_exclusividade->isEnabled() && m_exclusividade->isChecked());
}

void ImoveisView::mostrarCaptador()
{
    m_captador->setText(idCaptador <= 0 ? QStringLiteral("(nenhum)") : EscolherPessoa::nomeComDocumento(idCaptador));
    m_semCaptador->setVisible(idCaptador > 0);
}

void ImoveisView::montarCaracteristicas(const QList<QString> &marcadas)
{
    const bool editavel = m_obra && m_obra->isEnabled();
    for (QCheckBox *c : m_caracteristicas) {
        m_gradeCaracteristicas->removeWidget(c);
        c->hide();
        c->deleteLater();
    }
    m_caracteristicas.clear();
    Imoveis::Pares entradas = Imoveis::caracteristicas(false);
    QSet<QString> ativas;
    for (const auto &p : entradas)
        ativas.insert(p.first);
    for (const auto &p : Imoveis::caracteristicas(true))
        if (!ativas.contains(p.first) && marcadas.contains(p.first))
            entradas << qMakePair(p.first, p.second + QStringLiteral(" (escondida)"));
    for (int i = 0; i < entradas.size(); ++i) {
        auto *c = new QCheckBox(entradas.at(i).second, m_painelCaracteristicas);
        c->setProperty("codigo", entradas.at(i).first);
        c->setChecked(marcadas.contains(entradas.at(i).first));
        c->setEnabled(editavel);
        connect(c, &QCheckBox::toggled, this, [this]() { atualizarBotoes(); });
        m_caracteristicas << c;
        m_gradeCaracteristicas->addWidget(c, i / 3, i % 3);
    }
}

QList<QString> ImoveisView::caracteristicasMarcadas() const
{
    QList<QString> codigos;
    for (QCheckBox *c : m_caracteristicas)
        if (c->isChecked())
            codigos << c->property("codigo").toString();
    return codigos;
}

void ImoveisView::verNoMapa()
{
    double lat = 0, lon = 0;
    if (!Imoveis::lerCoordenadas(m_mapa->text(), &lat, &lon)) {
        QMessageBox::information(this, QStringLiteral("Mapa"),
                                 QStringLiteral("Cole a posição no formato \"-27.217210, -52.031083\" (latitude, longitude), "
                                                "como o Google Maps copia."));
        return;
    }
    const QString base = CfgApp::valor(QStringLiteral("mapa_endereco"), QStringLiteral("https://www.google.com"));
    QDesktopServices::openUrl(QUrl(base + QStringLiteral("/maps?q=%1,%2").arg(dec(lat, 7), dec(lon, 7))));
}

void ImoveisView::mostrarImovel(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM imoveis WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    const QSqlRecord r = q.record();
    auto t = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toString(); };
    auto n = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toDouble(); };
    modo = Imovel;
    idAtual = id;
    editando = false;
    const int grupo = r.value(QStringLiteral("id_grupo")).toInt();
    preencherComboGrupos(grupo);
    selecionarPorDado(m_tipo, t("tipo"));
    selecionarPorDado(m_grupo, grupo);
    m_identificacao->setText(t("identificacao"));
    const bool doGrupo = grupo > 0 && t("endereco").isEmpty();
    m_mesmoEndereco->setChecked(doGrupo);
    if (doGrupo) {
        m_endereco->definir({});
        m_complemento->setText(t("complemento"));
    } else {
        QMap<QString, QString> e;
        for (const char *k : {"cep", "endereco", "nr", "complemento", "bairro", "cidade", "uf"})
            e.insert(QString::fromLatin1(k), t(k));
        m_endereco->definir(e);
        m_complemento->clear();
    }
    m_area->setValue(n("area_m2"));
    m_quartos->setValue(int(n("quartos")));
    m_suites->setValue(int(n("suites")));
    m_banheiros->setValue(int(n("banheiros")));
    m_salas->setValue(int(n("salas")));
    m_vagas->setValue(int(n("vagas")));
    m_areaTotal->setValue(n("area_total_m2"));
    m_areaTerreno->setValue(n("area_terreno_m2"));
    m_frente->setValue(n("frente_m"));
    m_mobiliado->setChecked(n("mobiliado") != 0);
    selecionarPorDado(m_obra, t("situacao_obra"));
    m_obraPct->setValue(int(n("obra_pct")));
    const QString entrega = t("entrega");
    m_entrega->setText(entrega.size() == 7 ? entrega.mid(5, 2) + QLatin1Char('/') + entrega.left(4) : QString());
    const QStringList aceita = t("aceita").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QCheckBox *c : m_formas)
        c->setChecked(aceita.contains(c->property("codigo").toString()));
    montarCaracteristicas(t("caracteristicas").split(QLatin1Char(','), Qt::SkipEmptyParts));
    const double lat = n("latitude"), lon = n("longitude");
    m_mapa->setText(lat != 0 || lon != 0 ? dec(lat, 7) + QStringLiteral(", ") + dec(lon, 7) : QString());
    idCaptador = r.value(QStringLiteral("id_captador")).toInt();
    mostrarCaptador();
    const QDate excl = QDate::fromString(t("exclusividade_ate"), QStringLiteral("yyyy-MM-dd"));
    m_exclusividade->setChecked(excl.isValid());
    m_exclusividadeAte->setDate(excl.isValid() ? excl : QDate::currentDate().addMonths(6));
    m_comissao->setValue(n("comissao_venda_pct"));
    atualizarCamposDeVenda();
    m_matricula->setText(t("matricula"));
    m_iptu->setText(t("inscricao_iptu"));
    m_fracao->setValue(n("fracao_ideal"));
    m_observacoes->setPlainText(t("observacoes"));
    ativoAtual = r.value(QStringLiteral("ativo")).toInt() == 1;

    Proprietarios donos;
    QSqlQuery qd;
    qd.prepare(QStringLiteral("SELECT ip.id_pessoa, ip.percentual FROM imovel_proprietarios ip JOIN pessoas p ON p.id = ip.id_pessoa "
                              "WHERE ip.id_imovel = ? ORDER BY p.nome"));
    qd.addBindValue(id);
    if (qd.exec())
        while (qd.next())
            donos << qMakePair(qd.value(0).toInt(), qd.value(1).toDouble());
    mostrarProprietarios(donos);
    atualizarCamposDoImovel();

    m_paginas->setCurrentIndex(1);
    m_titulo->setText(Imoveis::descricao(id) + (ativoAtual ? QString() : QStringLiteral("  (inativo)")));
    m_subtitulo->setText(Imoveis::nomeDoTipo(t("tipo")) + QStringLiteral(" · ") + Imoveis::situacao(id) + QStringLiteral(" · ")
                         + Imoveis::enderecoCompleto(id));
    travar(true);
    atualizarBotoes();
}

void ImoveisView::novoImovel(int idGrupo)
{
    if (editando && !podeSair())
        return;
    modo = Imovel;
    idAtual = 0;
    preencherComboGrupos(idGrupo);
    m_tipo->setCurrentIndex(0);
    m_identificacao->clear();
    const int i = m_grupo->findData(idGrupo);
    m_grupo->setCurrentIndex(i > 0 ? i : 0);
    m_mesmoEndereco->setChecked(idGrupo > 0);
    m_endereco->limpar();
    m_complemento->clear();
    for (QDoubleSpinBox *s : {m_area, m_areaTotal, m_areaTerreno, m_frente, m_comissao, m_fracao})
        s->setValue(0);
    for (QSpinBox *s : {m_quartos, m_suites, m_banheiros, m_salas, m_vagas, m_obraPct})
        s->setValue(0);
    m_mobiliado->setChecked(false);
    m_obra->setCurrentIndex(0);
    m_entrega->clear();
    for (QCheckBox *c : m_formas)
        c->setChecked(false);
    montarCaracteristicas({});
    m_mapa->clear();
    idCaptador = 0;
    mostrarCaptador();
    m_exclusividade->setChecked(false);
    m_exclusividadeAte->setDate(QDate::currentDate().addMonths(6));
    atualizarCamposDeVenda();
    m_matricula->clear();
    m_iptu->clear();
    m_observacoes->clear();
    ativoAtual = true;
    mostrarProprietarios({});
    atualizarCamposDoImovel();
    m_paginas->setCurrentIndex(1);
    m_titulo->setText(QStringLiteral("Novo imóvel"));
    m_subtitulo->setText(QStringLiteral("Preencha e clique em Salvar."));
    limparSelecaoDaArvore();
    editando = true;
    valoresIniciais = valoresDaFicha();
    travar(false);
    atualizarBotoes();
    m_identificacao->setFocus();
}

void ImoveisView::mostrarProprietarios(const Proprietarios &lista)
{
    m_proprietarios->setRowCount(0);
    for (const auto &p : lista) {
        const int linha = m_proprietarios->rowCount();
        m_proprietarios->insertRow(linha);
        auto *item = new QTableWidgetItem(EscolherPessoa::nomeComDocumento(p.first));
        item->setData(Qt::UserRole, p.first);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_proprietarios->setItem(linha, 0, item);
        auto *parte = new QDoubleSpinBox(m_proprietarios);
        parte->setRange(0.01, 100);
        parte->setDecimals(2);
        parte->setSuffix(QStringLiteral(" %"));
        parte->setValue(p.second);
        parte->setEnabled(editando);
        connect(parte, &QDoubleSpinBox::valueChanged, this, [this]() { atualizarBotoes(); });
        m_proprietarios->setCellWidget(linha, 1, parte);
    }
}

ImoveisView::Proprietarios ImoveisView::proprietariosDaFicha() const
{
    Proprietarios lista;
    for (int r = 0; r < m_proprietarios->rowCount(); ++r) {
        const QTableWidgetItem *item = m_proprietarios->item(r, 0);
        const auto *parte = qobject_cast<QDoubleSpinBox *>(m_proprietarios->cellWidget(r, 1));
        lista << qMakePair(item ? item->data(Qt::UserRole).toInt() : 0, parte ? parte->value() : 100.0);
    }
    return lista;
}

void ImoveisView::adicionarProprietario()
{
    const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o proprietário"), 0, QString());
    if (id > 0)
        incluirProprietario(id);
}

void ImoveisView::incluirProprietario(int idPessoa)
{
    Proprietarios lista = proprietariosDaFicha();
    double soma = 0;
    for (const auto &p : lista) {
        if (p.first == idPessoa)
            return;
        soma += p.second;
    }
    if (soma < 99.995) {
        lista << qMakePair(idPessoa, Dinheiro::arredondar(100.0 - soma));
    } else {
        // Partes iguais que somam 100: o resto do arredondamento vai para o último
        lista << qMakePair(idPessoa, 0.0);
        const QList<double> partes = Imoveis::partesIguais(int(lista.size()));
        for (int i = 0; i < lista.size(); ++i)
            lista[i].second = partes.at(i);
    }
    mostrarProprietarios(lista);
    atualizarBotoes();
}

void ImoveisView::removerProprietario()
{
    const int linha = m_proprietarios->currentRow();
    if (linha < 0)
        return;
    Proprietarios lista = proprietariosDaFicha();
    lista.removeAt(linha);
    if (lista.size() == 1)
        lista[0].second = 100;
    mostrarProprietarios(lista);
    atualizarBotoes();
}

bool ImoveisView::recusar(const QString &texto, QWidget *foco)
{
    QMessageBox::warning(this, kTitulo, texto, QMessageBox::Ok);
    if (foco)
        foco->setFocus();
    return false;
}

bool ImoveisView::salvarImovel()
{
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, &erro))
        return recusar(erro, nullptr);
    if (m_identificacao->text().trimmed().isEmpty())
        return recusar(QStringLiteral("Preencha a identificação (ex.: Sala 3, Casa da Rua das Flores)."), m_identificacao);
    if (!m_usaEnderecoDoGrupo) {
        QString msg;
        if (QWidget *campo = m_endereco->campoInvalido(&msg))
            return recusar(msg, campo);
    }
    const QString mapa = m_mapa->text().trimmed();
    if (!mapa.isEmpty() && !Imoveis::lerCoordenadas(mapa, nullptr, nullptr))
        return recusar(QStringLiteral("A posição no mapa precisa estar no formato \"-27.217210, -52.031083\" (latitude, longitude), "
                                      "como o Google Maps copia. Ou deixe em branco."),
                       m_mapa);
    if (m_obra->currentData().toString() == QLatin1String("em_obra")) {
        QString digitos = m_entrega->text();
        digitos.remove(QLatin1Char('/')).remove(QLatin1Char('_'));
        if (!digitos.trimmed().isEmpty()
            && !QDate::fromString(QStringLiteral("01/") + m_entrega->text(), QStringLiteral("dd/MM/yyyy")).isValid())
            return recusar(QStringLiteral("Preencha a entrega com o mês e o ano (ex.: 06/2027), ou deixe em branco."), m_entrega);
    }
    const Proprietarios donos = proprietariosDaFicha();
    if (!donos.isEmpty()) {
        // Em centavos inteiros: somada em double, 60 + 39,99 ficava a menos de 0,01 de 100 e passava.
        qint64 centavos = 0;
        for (const auto &p : donos)
            centavos += Dinheiro::centavos(p.second);
        if (centavos != 10000)
            return recusar(QStringLiteral("As partes dos proprietários somam %1%. Elas precisam somar 100%.")
                               .arg(QLocale().toString(centavos / 100.0, 'f', 2)),
                           nullptr);
    }

    QMap<QString, QString> colunas = valoresDaFicha();
    colunas.remove(QStringLiteral("#proprietarios"));
    int id = idAtual > 0 ? idAtual : 0;
    if (!Imoveis::gravarImovel(&id, colunas, donos, &erro)) {
        QMessageBox::critical(this, kTitulo, erro);
        return false;
    }

    const Anuncios::Anuncio anuncio = Anuncios::carregar(id);
    if (anuncio.situacao == QLatin1String("publicado") && Usuarios::podePublicarAnuncios()) {
        if (!m_rede)
            m_rede = new QNetworkAccessManager(this);
        QPointer<ImoveisView> guarda(this);
        Anuncios::enviar(m_rede, id, QStringLiteral("publicado"), [guarda](bool ok, const QString &motivo) {
            if (ok || !guarda)
                return;
            QMessageBox::warning(guarda, QStringLiteral("Anúncio"),
                                 QStringLiteral("O imóvel foi salvo, mas o anúncio dele no site NÃO foi atualizado (faça em "
                                                "Anúncios → Atualizar no site):\n\n")
                                     + motivo);
        });
    }
    modo = Imovel;
    idAtual = id;
    editando = false;
    carregarArvore();
    mostrarImovel(id);
    return true;
}

// ---------------------------------------------------------------- ficha do grupo

QWidget *ImoveisView::montarFichaGrupo()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("fichaGrupo"));
    auto *layPagina = new QVBoxLayout(pagina);
    layPagina->setContentsMargins(0, 0, 0, 0);
    m_abasGrupo = new QTabWidget(pagina);
    m_abasGrupo->setObjectName(QStringLiteral("abasGrupo"));
    layPagina->addWidget(m_abasGrupo);
    auto novoForm = []() {
        auto *f = new QFormLayout;
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        return f;
    };

    // Dados
    auto *dados = new QWidget(m_abasGrupo);
    auto *layDados = new QVBoxLayout(dados);
    layDados->setContentsMargins(6, 6, 6, 6);
    auto *form = novoForm();
    m_formGrupo = form;
    layDados->addLayout(form);
    m_tipoGrupo = new QComboBox(dados);
    m_tipoGrupo->setObjectName(QStringLiteral("tipoGrupo"));
    m_tipoGrupo->addItem(QStringLiteral("Prédio (só para agrupar os imóveis)"), QStringLiteral("predio"));
    m_tipoGrupo->addItem(QStringLiteral("Condomínio (com CNPJ, síndico e cotas)"), QStringLiteral("condominio"));
    m_tipoGrupo->addItem(QStringLiteral("Loteamento (lotes à venda, com a planta)"), QStringLiteral("loteamento"));
    form->addRow(QStringLiteral("Tipo:"), m_tipoGrupo);
    m_nome = new QLineEdit(dados);
    m_nome->setObjectName(QStringLiteral("nomeGrupo"));
    m_nome->setPlaceholderText(QStringLiteral("ex.: Edifício Aurora, Condomínio Residencial Solar, Loteamento Jardim das Palmeiras"));
    form->addRow(QStringLiteral("Nome:"), m_nome);
    m_matriculaGrupo = new QLineEdit(dados);
    m_matriculaGrupo->setObjectName(QStringLiteral("matriculaLoteamento"));
    m_matriculaGrupo->setMaximumWidth(200);
    m_matriculaGrupo->setToolTip(QStringLiteral("A matrícula do loteamento no registro de imóveis"));
    form->addRow(QStringLiteral("Matrícula:"), m_matriculaGrupo);
    m_cnpj = new QLineEdit(dados);
    m_cnpj->setObjectName(QStringLiteral("cnpjGrupo"));
    m_cnpj->setMaximumWidth(200);
    form->addRow(QStringLiteral("CNPJ:"), m_cnpj);
    m_linhaSindico = new QWidget(dados);
    auto *laySindico = new QHBoxLayout(m_linhaSindico);
    laySindico->setContentsMargins(0, 0, 0, 0);
    m_sindico = new QLabel(QStringLiteral("(nenhum)"), m_linhaSindico);
    m_escolherSindico = new QPushButton(QStringLiteral("Escolher..."), m_linhaSindico);
    m_tirarSindico = new QPushButton(QStringLiteral("Tirar"), m_linhaSindico);
    laySindico->addWidget(m_sindico, 1);
    laySindico->addWidget(m_escolherSindico);
    laySindico->addWidget(m_tirarSindico);
    form->addRow(QStringLiteral("Síndico:"), m_linhaSindico);
    m_enderecoGrupo = new EnderecoWidget(true, dados);
    m_enderecoGrupo->setObjectName(QStringLiteral("enderecoGrupo"));
    form->addRow(m_enderecoGrupo);
    m_observacoesGrupo = new QPlainTextEdit(dados);
    m_observacoesGrupo->setMaximumHeight(80);
    form->addRow(QStringLiteral("Observações:"), m_observacoesGrupo);
    m_cadastrarNoGrupo = new QPushButton(QStringLiteral("Cadastrar um imóvel neste prédio"), dados);
    layDados->addWidget(m_cadastrarNoGrupo, 0, Qt::AlignLeft);
    layDados->addStretch();
    m_abasGrupo->addTab(dados, QStringLiteral("Dados"));

    // Cobrança das cotas
    auto *cobranca = new QWidget(m_abasGrupo);
    auto *formCob = novoForm();
    m_formCobranca = formCob;
    cobranca->setLayout(formCob);
    m_modo = new QComboBox(cobranca);
    m_modo->setObjectName(QStringLiteral("comoCobrar"));
    m_modo->addItem(QStringLiteral("Cota fixa"), QStringLiteral("fixa"));
    m_modo->addItem(QStringLiteral("Rateio das despesas do mês anterior"), QStringLiteral("rateio"));
    formCob->addRow(QStringLiteral("Como cobrar:"), m_modo);
    m_divisao = new QComboBox(cobranca);
    m_divisao->setObjectName(QStringLiteral("dividir"));
    m_divisao->addItem(QStringLiteral("pela fração ideal"), QStringLiteral("fracao"));
    m_divisao->addItem(QStringLiteral("em partes iguais"), QStringLiteral("igual"));
    formCob->addRow(QStringLiteral("Dividir:"), m_divisao);
    m_cotaPadrao = new CampoValor(cobranca);
    m_cotaPadrao->setObjectName(QStringLiteral("cotaPadrao"));
    m_cotaPadrao->setToolTip(QStringLiteral("O valor de cada unidade. Uma unidade com valor diferente: em Condomínio → Cotas, clique na "
                                            "\"Cota do mês\" dela."));
    formCob->addRow(QStringLiteral("Cota padrão:"), m_cotaPadrao);
    m_fundo = novoDecimal(cobranca, 100, 2, QStringLiteral(" %"), 120);
    m_fundo->setObjectName(QStringLiteral("fundoReserva"));
    m_fundo->setToolTip(QStringLiteral("O fundo de reserva sai SEPARADO na cobrança (\"Fundo de reserva\"), sobre o valor da cota. 0 = sem "
                                       "fundo de reserva."));
    formCob->addRow(QStringLiteral("Fundo de reserva:"), m_fundo);
    auto *atraso = new QHBoxLayout;
    m_multa = novoDecimal(cobranca, 20, 2, QStringLiteral(" % de multa"), 160);
    m_multa->setObjectName(QStringLiteral("multa"));
    m_multa->setToolTip(QStringLiteral("Cota paga depois do vencimento. O Código Civil (art. 1.336, § 1º) limita a multa a 2%."));
    m_juros = novoDecimal(cobranca, 10, 2, QStringLiteral(" % de juros ao mês"), 200);
    m_juros->setObjectName(QStringLiteral("juros"));
    m_juros->setToolTip(QStringLiteral("Os juros da convenção do condomínio (se ela não disser, 1% ao mês), contados por dia de atraso"));
    atraso->addWidget(m_multa);
    atraso->addWidget(m_juros);
    atraso->addStretch();
    formCob->addRow(QStringLiteral("Em atraso:"), atraso);
    m_vencimento = new QSpinBox(cobranca);
    m_vencimento->setObjectName(QStringLiteral("vencimento"));
    m_vencimento->setRange(1, 28);
    m_vencimento->setPrefix(QStringLiteral("dia "));
    m_vencimento->setMaximumWidth(100);
    m_vencimento->setToolTip(QStringLiteral("Dia do mês em que vencem as cotas de condomínio"));
    formCob->addRow(QStringLiteral("Vencimento:"), m_vencimento);
    m_resumoCobranca = new QLabel(cobranca);
    m_resumoCobranca->setObjectName(QStringLiteral("resumoCobranca"));
    m_resumoCobranca->setTextFormat(Qt::RichText);
    m_resumoCobranca->setWordWrap(true);
    m_resumoCobranca->setStyleSheet(QStringLiteral("color: palette(mid);"));
    formCob->addRow(m_resumoCobranca);
    m_abasGrupo->addTab(cobranca, QStringLiteral("Cobrança das cotas"));

    // Recebimento
    auto *recebimento = new QWidget(m_abasGrupo);
    auto *formRec = novoForm();
    recebimento->setLayout(formRec);
    auto *linhaRec = new QHBoxLayout;
    m_recebeEm = new QLabel(recebimento);
    m_recebeEm->setObjectName(QStringLiteral("recebeEm"));
    m_recebeEm->setWordWrap(true);
    m_contas = new QPushButton(QStringLiteral("Contas de recebimento..."), recebimento);
    m_contas->setToolTip(QStringLiteral("As contas onde o condomínio recebe as cotas (PIX simples, caixa ou, depois, PIX com baixa "
                                        "automática). A padrão vai no PIX das cobranças."));
    linhaRec->addWidget(m_recebeEm, 1);
    linhaRec->addWidget(m_contas);
    formRec->addRow(QStringLiteral("Recebe em:"), linhaRec);
    m_abasGrupo->addTab(recebimento, QStringLiteral("Recebimento"));

    // Nota fiscal
    auto *nota = new QWidget(m_abasGrupo);
    auto *layNota = new QVBoxLayout(nota);
    m_resumoNota = new QLabel(nota);
    m_resumoNota->setObjectName(QStringLiteral("resumoNota"));
    m_resumoNota->setTextFormat(Qt::RichText);
    m_resumoNota->setWordWrap(true);
    layNota->addWidget(m_resumoNota);
    auto *linhaNota = new QHBoxLayout;
    m_configurarNota = new QPushButton(QStringLiteral("Configurar a nota..."), nota);
    m_configurarNota->setToolTip(QStringLiteral("Certificado do condomínio, ambiente (teste ou produção), município, série e número"));
    m_testarCertificado = new QPushButton(QStringLiteral("Testar o certificado"), nota);
    m_testarCertificado->setToolTip(QStringLiteral("Abre o certificado (pede a senha) e confere a conexão com a Sefin"));
    linhaNota->addWidget(m_configurarNota);
    linhaNota->addWidget(m_testarCertificado);
    linhaNota->addStretch();
    layNota->addLayout(linhaNota);
    layNota->addStretch();
    m_abasGrupo->addTab(nota, QStringLiteral("Nota fiscal"));

    // Lotes
    auto *lotes = new QWidget(m_abasGrupo);
    // A fileira dos cinco botões é larga: sem isto, a aba escondida alarga a ficha de todo grupo
    lotes->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layLotes = new QVBoxLayout(lotes);
    m_resumoLotes = new QLabel(lotes);
    m_resumoLotes->setObjectName(QStringLiteral("resumoLotes"));
    m_resumoLotes->setTextFormat(Qt::RichText);
    m_resumoLotes->setWordWrap(true);
    layLotes->addWidget(m_resumoLotes);
    auto *linhaLotes = new QHBoxLayout;
    m_planta = new QPushButton(QStringLiteral("Planta e lotes..."), lotes);
    m_planta->setToolTip(QStringLiteral("A planta do loteamento com um marcador em cada lote, na cor da situação; pôr a planta, marcar os "
                                        "lotes e abrir a ficha de cada um"));
    m_importarLotes = new QPushButton(QStringLiteral("Importar lotes..."), lotes);
    m_importarLotes->setToolTip(QStringLiteral("Cadastra os lotes de uma planilha (CSV): quadra; lote; área; declividade [; frente; fundos; valor]"));
    m_importarDesenho = new QPushButton(QStringLiteral("Importar o desenho dos lotes (DWG ou DXF)..."), lotes);
    m_importarDesenho->setToolTip(QStringLiteral("O desenho do topógrafo, em DWG ou DXF: cada lote pintado inteiro na planta, e a "
                                                 "localização (latitude e longitude) de cada lote"));
    m_limparDesenho = new QPushButton(QStringLiteral("Limpar o desenho..."), lotes);
    m_limparDesenho->setToolTip(QStringLiteral("Apaga o desenho importado (os contornos dos lotes e o fundo) e, se quiser, os lotes sem "
                                               "venda, para importar de novo do zero"));
    m_limparTudo = new QPushButton(QStringLiteral("Limpar tudo..."), lotes);
    for (QPushButton *b : {m_planta, m_importarLotes, m_importarDesenho, m_limparDesenho, m_limparTudo})
        linhaLotes->addWidget(b);
    linhaLotes->addStretch();
    layLotes->addLayout(linhaLotes);
    m_dicaLotes = new QLabel(lotes);
    m_dicaLotes->setTextFormat(Qt::RichText);
    m_dicaLotes->setWordWrap(true);
    m_dicaLotes->setStyleSheet(QStringLiteral("color: gray;"));
    layLotes->addWidget(m_dicaLotes);
    layLotes->addStretch();
    m_abasGrupo->addTab(lotes, QStringLiteral("Lotes"));

    auto campos = [this]() {
        atualizarCamposDoGrupo();
        atualizarBotoes();
    };
    connect(m_tipoGrupo, &QComboBox::currentIndexChanged, this, campos);
    connect(m_modo, &QComboBox::currentIndexChanged, this, campos);
    connect(m_cnpj, &QLineEdit::textEdited, this, [this]() {
        QString limpo;
        for (const QChar c : m_cnpj->text().toUpper())
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
                limpo += c;
        limpo = limpo.left(14);
        QString formatado;
        for (int i = 0; i < limpo.size(); ++i) {
            if (i == 2 || i == 5)
                formatado += QLatin1Char('.');
            else if (i == 8)
                formatado += QLatin1Char('/');
            else if (i == 12)
                formatado += QLatin1Char('-');
            formatado += limpo.at(i);
        }
        if (formatado != m_cnpj->text())
            m_cnpj->setText(formatado);
    });
    auto botoes = [this]() { atualizarBotoes(); };
    for (QLineEdit *e : {m_nome, m_cnpj, m_matriculaGrupo})
        connect(e, &QLineEdit::textChanged, this, botoes);
    connect(m_vencimento, &QSpinBox::valueChanged, this, botoes);
    for (QDoubleSpinBox *s : {m_fundo, m_multa, m_juros})
        connect(s, &QDoubleSpinBox::valueChanged, this, botoes);
    connect(m_enderecoGrupo, &EnderecoWidget::mudou, this, botoes);
    connect(m_observacoesGrupo, &QPlainTextEdit::textChanged, this, botoes);
    connect(m_divisao, &QComboBox::currentIndexChanged, this, botoes);
    connect(m_cotaPadrao, &CampoValor::valueChanged, this, botoes);
    connect(m_escolherSindico, &QPushButton::clicked, this, [this]() {
        const int id = EscolherPessoa::escolher(this, QStringLiteral("Escolher o síndico"), 0, QString());
        if (id > 0) {
            idSindico = id;
            m_sindico->setText(EscolherPessoa::nomeComDocumento(id));
            atualizarBotoes();
        }
    });
    connect(m_tirarSindico, &QPushButton::clicked, this, [this]() {
        idSindico = 0;
        m_sindico->setText(QStringLiteral("(nenhum)"));
        atualizarBotoes();
    });
    connect(m_contas, &QPushButton::clicked, this, &ImoveisView::abrirContasDeRecebimento);
    connect(m_cadastrarNoGrupo, &QPushButton::clicked, this, &ImoveisView::cadastrarNoGrupo);
    connect(m_configurarNota, &QPushButton::clicked, this, [this]() {
        if (NfseView *v = telaDaNota()) {
            v->configurar();
            mostrarResumosDoGrupo();
        }
    });
    connect(m_testarCertificado, &QPushButton::clicked, this, [this]() {
        if (NfseView *v = telaDaNota())
            v->testarCertificado();
    });
    const QList<QPushButton *> acoes = {m_importarLotes, m_importarDesenho, m_limparDesenho, m_limparTudo, m_planta};
    for (int i = 0; i < acoes.size(); ++i)
        connect(acoes.at(i), &QPushButton::clicked, this, [this, i]() { acaoDosLotes(i); });
    return pagina;
}

QString ImoveisView::tipoDoGrupoNaFicha() const { return m_tipoGrupo->currentData().toString(); }

void ImoveisView::novoGrupo()
{
    if (editando && !podeSair())
        return;
    modo = Grupo;
    idAtual = 0;
    m_tipoGrupo->setCurrentIndex(0);
    m_nome->clear();
    m_cnpj->clear();
    idSindico = 0;
    m_sindico->setText(QStringLiteral("(nenhum)"));
    m_vencimento->setValue(10);
    atualizarContasDoGrupo();
    m_enderecoGrupo->limpar();
    m_observacoesGrupo->clear();
    m_matriculaGrupo->clear();
    const QList<QWidget *> cobranca = {m_modo, m_divisao, m_cotaPadrao, m_fundo, m_multa, m_juros};
    for (QWidget *w : cobranca)
        w->blockSignals(true);
    m_modo->setCurrentIndex(0);
    m_divisao->setCurrentIndex(0);
    m_cotaPadrao->definirCentavos(0);
    m_fundo->setValue(0);
    m_multa->setValue(2);
    m_juros->setValue(1);
    for (QWidget *w : cobranca)
        w->blockSignals(false);
    m_abasGrupo->setCurrentIndex(AbaDados);
    ativoAtual = true;
    atualizarCamposDoGrupo();
    mostrarResumosDoGrupo();
    m_paginas->setCurrentIndex(2);
    m_titulo->setText(QStringLiteral("Novo prédio / condomínio / loteamento"));
    m_subtitulo->setText(QStringLiteral("Prédio: só agrupa os imóveis do mesmo endereço. Condomínio: tem CNPJ, síndico e cotas. "
                                        "Loteamento: os lotes à venda, com a planta."));
    limparSelecaoDaArvore();
    editando = true;
    valoresIniciais = valoresDaFicha();
    travar(false);
    atualizarBotoes();
    m_nome->setFocus();
}

void ImoveisView::mostrarGrupo(int id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM grupos WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return;
    const QSqlRecord r = q.record();
    auto t = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toString(); };
    modo = Grupo;
    idAtual = id;
    editando = false;
    const QString tipo = t("tipo");
    selecionarPorDado(m_tipoGrupo, tipo);
    m_nome->setText(t("nome"));
    m_cnpj->setText(t("cnpj"));
    idSindico = r.value(QStringLiteral("id_sindico")).toInt();
    m_sindico->setText(idSindico < 1 ? QStringLiteral("(nenhum)") : EscolherPessoa::nomeComDocumento(idSindico));
    m_vencimento->setValue(std::clamp(r.value(QStringLiteral("dia_vencimento")).toInt(), 1, 28));
    const Condominio::Config regra = Condominio::config(id);
    const QList<QWidget *> cobranca = {m_modo, m_divisao, m_cotaPadrao, m_fundo, m_multa, m_juros};
    for (QWidget *w : cobranca)
        w->blockSignals(true);
    m_modo->setCurrentIndex(regra.modo == QLatin1String("rateio") ? 1 : 0);
    m_divisao->setCurrentIndex(regra.divisao == QLatin1String("igual") ? 1 : 0);
    m_cotaPadrao->definirCentavos(qint64(std::max(regra.cota_padrao, 0.0) * 100 + 0.5));
    m_fundo->setValue(regra.fundo_reserva_pct);
    m_multa->setValue(regra.multa_pct);
    m_juros->setValue(regra.juros_mes_pct);
    for (QWidget *w : cobranca)
        w->blockSignals(false);
    atualizarContasDoGrupo();
    QMap<QString, QString> e;
    for (const char *k : {"cep", "endereco", "nr", "complemento", "bairro", "cidade", "uf"})
        e.insert(QString::fromLatin1(k), t(k));
    m_enderecoGrupo->definir(e);
    m_observacoesGrupo->setPlainText(t("observacoes"));
    QSqlQuery qm;
    qm.prepare(QStringLiteral("SELECT matricula FROM loteamento_planta WHERE id_grupo = ?"));
    qm.addBindValue(id);
    m_matriculaGrupo->setText(qm.exec() && qm.next() ? qm.value(0).toString() : QString());
    ativoAtual = r.value(QStringLiteral("ativo")).toInt() == 1;
    atualizarCamposDoGrupo();
    mostrarResumosDoGrupo();
    int unidades = 0;
    QSqlQuery qc;
    qc.prepare(QStringLiteral("SELECT COUNT(*) FROM imoveis WHERE id_grupo = ? AND ativo = 1"));
    qc.addBindValue(id);
    if (qc.exec() && qc.next())
        unidades = qc.value(0).toInt();
    m_paginas->setCurrentIndex(2);
    m_titulo->setText(m_nome->text() + (ativoAtual ? QString() : QStringLiteral("  (inativo)")));
    const QString palavra = tipo == QLatin1String("condominio")   ? QStringLiteral("Condomínio")
                            : tipo == QLatin1String("loteamento") ? QStringLiteral("Loteamento")
                                                                  : QStringLiteral("Prédio");
    m_subtitulo->setText(palavra + QStringLiteral(" · %1 imóvel(is) cadastrado(s)").arg(unidades));
    travar(true);
    atualizarBotoes();
}

void ImoveisView::atualizarCamposDoGrupo()
{
    const QString tipo = tipoDoGrupoNaFicha();
    const bool condominio = tipo == QLatin1String("condominio");
    const bool loteamento = tipo == QLatin1String("loteamento");
    QFormLayout *form = m_formGrupo;
    QFormLayout *formCob = m_formCobranca;
    if (form) {
        form->setRowVisible(m_linhaSindico, condominio);
        form->setRowVisible(m_cnpj, condominio || loteamento);
        form->setRowVisible(m_matriculaGrupo, loteamento);
    }
    m_abasGrupo->setTabVisible(AbaCobranca, condominio);
    m_abasGrupo->setTabVisible(AbaRecebimento, condominio);
    m_abasGrupo->setTabVisible(AbaNota, condominio);
    m_abasGrupo->setTabVisible(AbaLotes, loteamento);
    const bool rateio = m_modo->currentData().toString() == QLatin1String("rateio");
    if (formCob) {
        formCob->setRowVisible(m_divisao, rateio);
        formCob->setRowVisible(m_cotaPadrao, !rateio);
    }
    m_enderecoGrupo->definirExemploComplemento(loteamento ? QString() : QStringLiteral("ex.: apto 201, bloco B, sala 3"));
    m_importarLotes->setVisible(loteamento);
    m_planta->setVisible(loteamento);
    m_cadastrarNoGrupo->setText(condominio   ? QStringLiteral("Cadastrar uma unidade neste condomínio")
                                : loteamento ? QStringLiteral("Cadastrar um lote neste loteamento")
                                             : QStringLiteral("Cadastrar um imóvel neste prédio"));
}

void ImoveisView::atualizarContasDoGrupo()
{
    if (!m_recebeEm)
        return;
    if (modo == Grupo && idAtual > 0) {
        m_recebeEm->setText(ContasRecebimento::descrever(ContasRecebimento::padrao(idAtual)));
        m_contas->setEnabled(true);
    } else {
        m_recebeEm->setText(QStringLiteral("salve o condomínio para cadastrar as contas"));
        m_contas->setEnabled(false);
    }
}

void ImoveisView::abrirContasDeRecebimento()
{
    if (idAtual <= 0)
        return;
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("Contas de recebimento - ") + m_nome->text());
    dlg.resize(760, 420);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(new ContasRecebimentoWidget(idAtual, &dlg), 1);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &dlg);
    connect(fechar, &QPushButton::clicked, &dlg, &QDialog::accept);
    lay->addWidget(fechar, 0, Qt::AlignRight);
    dlg.exec();
    atualizarContasDoGrupo();
}

void ImoveisView::cadastrarNoGrupo()
{
    if (tipoDoGrupoNaFicha() != QLatin1String("loteamento")) {
        novoImovel(idAtual);
        return;
    }
    if (LoteamentosTela::abrirLote(this, 0, idAtual, false))
        Q_EMIT mudou();
}

NfseView *ImoveisView::telaDaNota()
{
    if (idAtual <= 0)
        return nullptr;
    if (!m_telaNota) {
        m_telaNota = new NfseView(this);
        m_telaNota->hide();
    }
    if (m_telaNota->escolherCondominio(idAtual))
        return m_telaNota;
    QMessageBox::information(this, QStringLiteral("Nota fiscal"),
                             QStringLiteral("Este condomínio não está na lista da nota fiscal (está inativo?)."));
    return nullptr;
}

void ImoveisView::mostrarAbaDoGrupo(AbaGrupo aba)
{
    if (m_abasGrupo->isTabVisible(aba))
        m_abasGrupo->setCurrentIndex(aba);
}

void ImoveisView::mostrarResumosDoGrupo()
{
    const QString tipo = tipoDoGrupoNaFicha();
    if (tipo == QLatin1String("condominio")) {
        QString texto;
        if (m_modo->currentData().toString() != QLatin1String("rateio"))
            texto = QStringLiteral("Cada unidade paga a <b>cota padrão</b>, a menos que tenha um valor próprio (em Condomínio → Cotas, "
                                   "coluna \"Cota do mês\").");
        else
            texto = QStringLiteral("A cota de cada mês é o total das <b>despesas rateáveis do mês anterior</b> (menu Condomínio → "
                                   "Despesas), dividido %1.")
                        .arg(m_divisao->currentData().toString() == QLatin1String("igual") ? QStringLiteral("em partes iguais")
                                                                                           : QStringLiteral("pela fração ideal"));
        if (m_fundo->value() > 0)
            texto += QStringLiteral(" O <b>fundo de reserva</b> (%1%) sai separado na cobrança, sobre a cota.")
                         .arg(QLocale().toString(m_fundo->value(), 'g', 4));
        m_resumoCobranca->setText(texto);

        if (idAtual < 1) {
            m_resumoNota->setText(QStringLiteral("Salve o condomínio primeiro; depois, configure a nota aqui."));
        } else {
            const Nfse::Config c = Nfse::config(idAtual);
            const bool producao = c.ambiente == QLatin1String("1");
            QString n = QStringLiteral("<b>Ambiente:</b> ") + Nfse::nomeDoAmbiente(c.ambiente).toHtmlEscaped();
            n += QStringLiteral("<br><b>Certificado:</b> ");
            if (!c.certificadoArquivo.isEmpty())
                n += QFileInfo(c.certificadoArquivo).fileName().toHtmlEscaped()
                     + QStringLiteral(" (a senha é pedida na hora; nunca é guardada)");
            else
                n += QStringLiteral("<span style='color:#d64545'>ainda não escolhido</span>");
            n += QStringLiteral("<br><b>Município (IBGE):</b> ") + (c.codMunicipio.isEmpty() ? QStringLiteral("—") : c.codMunicipio);
            n += QStringLiteral("<br><b>Série:</b> %1 · <b>próximo número:</b> %2")
                     .arg(c.serie.toHtmlEscaped())
                     .arg(producao ? c.proximoProducao : c.proximoTeste);
            n += QStringLiteral("<br><br>As notas do mês são emitidas no menu <b>Nota fiscal</b>.");
            m_resumoNota->setText(n);
        }
    }
    if (tipo == QLatin1String("loteamento")) {
        if (idAtual < 1) {
            m_resumoLotes->setText(QStringLiteral("Salve o loteamento primeiro; depois, ponha os lotes e a planta aqui."));
            return;
        }
        const QList<Loteamentos::Lote> lotes = Loteamentos::lotes(idAtual);
        if (lotes.isEmpty()) {
            m_resumoLotes->setText(QStringLiteral("Nenhum lote ainda: \"Importar lotes...\" (da planilha) ou \"Cadastrar um lote neste "
                                                  "loteamento\" (na aba Dados)."));
            return;
        }
        QHash<QString, int> porSituacao;
        int marcados = 0;
        for (const Loteamentos::Lote &l : lotes) {
            porSituacao[l.situacao()]++;
            if (l.mapaX >= 0 && l.mapaY >= 0)
                ++marcados;
        }
        QStringList partes;
        for (const Loteamentos::Situacao &s : Loteamentos::situacoes())
            partes << QStringLiteral("<span style='color:%1'>●</span> %2 %3")
                          .arg(s.cor.name())
                          .arg(porSituacao.value(s.chave))
                          .arg(s.nome.toLower());
        const bool planta = Loteamentos::carregarLoteamento(idAtual).temPlanta;
        const int contornos = Loteamentos::desenho(idAtual).contornos;
        QString texto = QStringLiteral("<b>%1 lotes</b>: %2<br>Planta: %3%4")
                            .arg(lotes.size())
                            .arg(partes.join(QStringLiteral(" · ")),
                                 planta ? QStringLiteral("sim") : QStringLiteral("ainda não (\"Planta e lotes...\")"),
                                 planta ? QStringLiteral(" · %1 de %2 lotes marcados nela").arg(marcados).arg(lotes.size()) : QString());
        if (contornos > 0)
            texto += QStringLiteral("<br>Desenho dos lotes: %1 de %2 com o contorno").arg(contornos).arg(lotes.size());
        else
            texto += QStringLiteral("<br>Desenho dos lotes: ainda não (\"Importar o desenho dos lotes (DWG ou DXF)...\")");
        m_resumoLotes->setText(texto);
    }
}

void ImoveisView::atualizarBotoesDosLotes(bool travado)
{
    const bool guardado = modo == Grupo && idAtual > 0 && LoteamentosTela::ehLoteamento(idAtual);
    const bool usavel = guardado && !travado;
    const QString dicaAlterar = QStringLiteral("Para usar, clique em \"Alterar\".");
    m_planta->setEnabled(guardado);
    if (usavel) {
        const bool temDesenho = Loteamentos::desenho(idAtual).contornos > 0;
        const int semVenda = int(Loteamentos::lotesSemVenda(idAtual).size());
        m_importarLotes->setEnabled(semVenda == 0);
        m_importarLotes->setToolTip(semVenda > 0
                                        ? QStringLiteral("O loteamento já tem lotes. Para importar a planilha de novo, use \"Limpar tudo...\" "
                                                         "(ou \"Limpar o desenho...\" marcando \"apagar os lotes sem venda\"). Para um lote "
                                                         "a mais: \"Cadastrar um lote neste loteamento\" (aba Dados).")
                                        : QStringLiteral("Cadastra os lotes de uma planilha (CSV): quadra; lote; área; declividade [; frente; "
                                                         "fundos; valor]"));
        m_importarDesenho->setEnabled(!temDesenho);
        m_importarDesenho->setToolTip(temDesenho ? QStringLiteral("O loteamento já tem o desenho. Para importar de novo, use \"Limpar o "
                                                                  "desenho...\" antes.")
                                                 : QStringLiteral("O desenho do topógrafo, em DWG ou DXF: cada lote pintado inteiro na "
                                                                  "planta, e a localização (latitude e longitude) de cada lote"));
        m_limparDesenho->setEnabled(temDesenho || semVenda > 0);
        m_limparDesenho->setToolTip(QStringLiteral("Apaga o desenho importado (os contornos dos lotes e o fundo) e, se quiser, os lotes sem "
                                                   "venda, para importar de novo do zero"));
        m_limparTudo->setEnabled(LoteamentosTela::temAlgoParaLimpar(idAtual));
        m_limparTudo->setToolTip(QStringLiteral("Para começar de novo: apaga o desenho, a planta e os lotes sem venda. Ficam o nome, o "
                                                "endereço, o CNPJ, a matrícula e os lotes com venda ou registro ligado."));
    } else {
        for (QPushButton *b : {m_importarLotes, m_importarDesenho, m_limparDesenho, m_limparTudo}) {
            b->setEnabled(false);
            b->setToolTip(dicaAlterar);
        }
    }
    if (guardado)
        m_dicaLotes->setText(travado ? QStringLiteral("Para importar ou limpar, clique em <b>Alterar</b>. A planta e a ficha de cada lote "
                                                      "abrem sem ele.")
                                     : QStringLiteral("Importar e limpar gravam na hora (cada um pede confirmação antes): o "
                                                      "<b>Cancelar</b> não desfaz."));
    else
        m_dicaLotes->clear();
}

void ImoveisView::depoisDeMexerNosLotes()
{
    if (editando) {
        mostrarResumosDoGrupo();
        atualizarBotoesDosLotes(false);
    } else {
        mostrarGrupo(idAtual);
    }
}

void ImoveisView::acaoDosLotes(int qual)
{
    const int id = idAtual;
    bool mudouAlgo = false;
    switch (qual) {
    case 0:
        mudouAlgo = LoteamentosTela::importarLotes(this, id);
        break;
    case 1:
        mudouAlgo = LoteamentosTela::importarDesenho(this, id);
        break;
    case 2:
        mudouAlgo = LoteamentosTela::limparDesenho(this, id);
        break;
    case 3:
        mudouAlgo = LoteamentosTela::limparTudo(this, id);
        break;
    default:
        LoteamentosTela::abrirPlanta(this, id);
        mudouAlgo = true;
        break;
    }
    if (!mudouAlgo)
        return;
    Q_EMIT mudou();
    depoisDeMexerNosLotes();
}

bool ImoveisView::salvarGrupo()
{
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("imoveis"), 2, &erro))
        return recusar(erro, nullptr);
    const QString tipo = tipoDoGrupoNaFicha();
    if (m_nome->text().trimmed().isEmpty())
        return recusar(QStringLiteral("Preencha o nome do prédio / condomínio / loteamento."), m_nome);
    if ((tipo == QLatin1String("condominio") || tipo == QLatin1String("loteamento")) && !m_cnpj->text().trimmed().isEmpty()
        && !Fmt::validarCnpj(m_cnpj->text().trimmed()))
        return recusar(QStringLiteral("O CNPJ não confere. Confira os números."), m_cnpj);
    {
        QString msg;
        if (QWidget *campo = m_enderecoGrupo->campoInvalido(&msg))
            return recusar(msg, campo);
    }
    QMap<QString, QString> colunas = valoresDaFicha();
    const QString matricula = colunas.take(QStringLiteral("#matricula"));
    QMap<QString, QString> regra;
    for (auto it = colunas.begin(); it != colunas.end();) {
        if (it.key().startsWith(QLatin1Char('@'))) {
            regra.insert(it.key().mid(1), it.value());
            it = colunas.erase(it);
        } else {
            ++it;
        }
    }
    if (!regra.isEmpty()) {
        const double multa = regra.value(QStringLiteral("multa")).toDouble();
        if (multa > 2
            && QMessageBox::question(this, kTitulo,
                                     QStringLiteral("A multa de %1% passa do limite do Código Civil para condomínio (2%, art. 1.336, § 1º)."
                                                    "\n\nGravar assim mesmo?")
                                         .arg(QLocale().toString(multa, 'g', 4)),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes) {
            m_abasGrupo->setCurrentIndex(AbaCobranca);
            return false;
        }
    }
    // O grupo, a regra de cobrança do condomínio e a matrícula do loteamento vão juntos ou nada vai
    int id = idAtual > 0 ? idAtual : 0;
    Transacao transacao;
    if (!transacao.ok()) {
        QMessageBox::critical(this, kTitulo, QStringLiteral("Não foi possível gravar:\n") + transacao.erro());
        return false;
    }
    if (!Imoveis::gravarGrupo(&id, colunas, &erro)) {
        QMessageBox::critical(this, kTitulo, erro);
        return false;
    }
    if (!regra.isEmpty()) {
        Condominio::Config c;
        c.modo = regra.value(QStringLiteral("modo"));
        c.divisao = regra.value(QStringLiteral("divisao"));
        c.cota_padrao = regra.value(QStringLiteral("cota_padrao")).toDouble();
        c.fundo_reserva_pct = regra.value(QStringLiteral("fundo")).toDouble();
        c.multa_pct = regra.value(QStringLiteral("multa")).toDouble();
        c.juros_mes_pct = regra.value(QStringLiteral("juros")).toDouble();
        if (!Condominio::salvarConfig(id, c)) {
            QMessageBox::critical(this, kTitulo, QStringLiteral("Não foi possível gravar a cobrança das cotas. Nada foi gravado."));
            return false;
        }
    }
    if (tipo == QLatin1String("loteamento") && !Imoveis::gravarMatriculaDoLoteamento(id, matricula)) {
        QMessageBox::critical(this, kTitulo, QStringLiteral("Não foi possível gravar a matrícula do loteamento (nada foi gravado)."));
        return false;
    }
    if (!transacao.confirmar()) {
        QMessageBox::critical(this, kTitulo, QStringLiteral("Não foi possível gravar:\n") + transacao.erro());
        return false;
    }
    editando = false;
    modo = Grupo;
    idAtual = id;
    carregarArvore();
    mostrarGrupo(id);
    return true;
}
