/*
 * The adverts screen: it shows the rows from Anuncios::lista in a table and turns the buttons into
 * calls on Anuncios for the selected property. The property id, kept in the first column, is what
 * ties a row to an action, and 0 means nothing is selected. Network actions are asynchronous: they
 * mark the screen busy, and their callback clears that, reloads the list and selects the row again
 * before telling the user. carregar is the common refresh point, and it ends in atualizarBotoes,
 * which derives the buttons from the row's state and m_ocupado. A callback may arrive after the
 * screen is gone, so it holds a QPointer and checks it first.
 */
#include "anuncios/AnunciosView.h"

#include "anuncios/AnuncioFicha.h"
#include "anuncios/Anuncios.h"
#include "comuns/BuscaNaLista.h"
#include "comuns/FichaDialog.h"
#include "comuns/Fmt.h"
#include "comuns/MemoriaColunas.h"
#include "comuns/TecladoDaTela.h"
#include "comuns/TextoPuro.h"
#include "imoveis/Imoveis.h"
#include "rede/SyncRede.h"
#include "usuarios/PermissoesTela.h"
#include "usuarios/Usuarios.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>


// As linhas da lista, sem um item por célula
class ModeloDaListaDeAnuncios : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole list at once. The reset makes the view drop its selection and its old
    // indexes, which is why carregar notes the selected id beforehand and restores it afterwards.
    void trocar(QList<Anuncios::LinhaDaLista> linhas)
    {
        beginResetModel();
        m_linhas = std::move(linhas);
        endResetModel();
    }
    // The reference is to the model's own list, so it shows the new rows after trocar; don't keep
    // an element of it across a reload.
    const QList<Anuncios::LinhaDaLista> &linhas() const { return m_linhas; }

    // A valid parent is a cell, and cells have no children in a flat table, so both counts must be
    // 0 there.
    int rowCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex &pai = QModelIndex()) const override { return pai.isValid() ? 0 : 7; }

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        // The order here, the column numbers in data and the 7 in columnCount go together: a new
        // column has to be added in all three. Column 1 is also the one the screen stretches.
        static const QStringList titulos{QStringLiteral("Imóvel"), QStringLiteral("Título do anúncio"),
                                         QStringLiteral("Valor"),  QStringLiteral("Fotos"),
                                         QStringLiteral("Imóvel está"), QStringLiteral("Anúncio"),
                                         QStringLiteral("Código")};
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < titulos.size())
            return titulos.at(secao);
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }

    // Serves cells straight from m_linhas on request. A role or column without a case falls
    // through to an empty QVariant, which leaves the view with its default.
    QVariant data(const QModelIndex &i, int papel) const override
    {
        if (!i.isValid() || i.row() >= m_linhas.size())
            return QVariant();
        const Anuncios::LinhaDaLista &l = m_linhas.at(i.row());
        switch (papel) {
        case Qt::DisplayRole:
            switch (i.column()) {
            case 0: return l.imovel;
            case 1: return l.titulo;
            case 2: return l.valor;
            case 3: return QString::number(l.fotos);
            case 4: return l.alugado ? QStringLiteral("Alugado") : QStringLiteral("Vago");
            case 5: return l.estado;
            case 6: return l.codigo;
            }
            break;
        // The id is on column 0 alone, so whoever wants it must ask for that column, as
        // idSelecionado does, and not for the clicked cell.
        case Qt::UserRole:
            if (i.column() == 0)
                return l.id_imovel;
            break;
        case Qt::TextAlignmentRole:
            if (i.column() == 2)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (i.column() == 3)
                return int(Qt::AlignCenter);
            break;
        case Qt::ForegroundRole:
            // Drafts come with an empty colour and keep the normal text colour of the table.
            if (i.column() == 5 && !l.cor.isEmpty())
                return QBrush(QColor::fromString(l.cor));
            break;
        }
        return QVariant();
    }

private:
    QList<Anuncios::LinhaDaLista> m_linhas;
};

AnunciosView::AnunciosView(QWidget *parent)
    : TelaBase(parent)
{
    // Data received over the network sync can change adverts, properties or contracts, so the list
    // is read again.
    connect(&SyncRede::instancia(), &SyncRede::dadosRecebidos, this, &AnunciosView::carregar);
    // One manager serves the sends, the checks and the AnuncioFicha opened from here; the screen
    // is its parent and deletes it.
    m_rede = new QNetworkAccessManager(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(criarTituloTela(QStringLiteral("Anúncios de imóveis"), this));

    auto *ajuda = new QLabel(QStringLiteral(
        "Publique os seus <b>imóveis vagos com fotos</b>, direto do tarvelo: na <b>sua vitrine</b> (que pode ir no seu "
        "site) e no <b>portal por cidade</b>, com o botão \"Falar no WhatsApp\". Em <b>Novo anúncio</b>, escolha um imóvel "
        "já cadastrado, ponha as fotos (até 20) e as informações, e publique. Nada do proprietário nem do inquilino vai ao "
        "ar, e as fotos saem sem a localização. Pausar tira do ar na hora. Dois cliques abrem o anúncio."));
    ajuda->setWordWrap(true);
    ajuda->setTextFormat(Qt::RichText);
    layout->addWidget(ajuda);

    auto *linhaVitrine = new QHBoxLayout;
    m_vitrine = new QLabel;
    m_vitrine->setObjectName(QStringLiteral("linhaVitrine"));
    m_vitrine->setWordWrap(true);
    m_vitrine->setTextFormat(Qt::RichText);
    // O endereço da vitrine vem do servidor: o clique passa pela conferência, não direto ao navegador
    m_vitrine->setOpenExternalLinks(false);
    connect(m_vitrine, &QLabel::linkActivated, this, [](const QString &link) {
        if (Anuncios::enderecoAbrivel(link))
            QDesktopServices::openUrl(QUrl(link));
    });
    linhaVitrine->addWidget(m_vitrine, 1);
    m_btnVitrine = new QPushButton(QStringLiteral("Vitrine..."));
    m_btnVitrine->setToolTip(QStringLiteral(
        "O nome da imobiliária, o CRECI, o WhatsApp e o e-mail de contato, e se aparece no portal por cidade"));
    m_btnConferir = new QPushButton(QStringLiteral("Conferir no site"));
    m_btnConferir->setToolTip(QStringLiteral("Confere o que está no ar (e se está no portal por cidade)"));
    linhaVitrine->addWidget(m_btnVitrine);
    linhaVitrine->addWidget(m_btnConferir);
    layout->addLayout(linhaVitrine);

    m_busca = new QLineEdit;
    m_busca->setPlaceholderText(QStringLiteral("Buscar por imóvel, título ou código"));
    m_busca->setClearButtonEnabled(true);
    layout->addWidget(m_busca);

    m_tabela = new QTableView;
    // Owned by the table, so it lives as long as the view that reads it.
    m_modelo = new ModeloDaListaDeAnuncios(m_tabela);
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->hide();
    // A largura das colunas pelo conteúdo olha as primeiras linhas, não as 1.500: os textos de cada coluna têm
    // o mesmo feitio
    m_tabela->horizontalHeader()->setResizeContentsPrecision(200);
    m_tabela->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_tabela, 1);
    m_resumo = new QLabel;
    m_resumo->setStyleSheet(QStringLiteral("color: gray;"));
    layout->addWidget(m_resumo);

    m_btnNovo = new QPushButton(QStringLiteral("Novo anúncio"));
    m_btnNovo->setToolTip(QStringLiteral("Escolha um imóvel já cadastrado e monte o anúncio dele"));
    m_btnExibir = new QPushButton(QStringLiteral("Exibir"));
    m_btnAlterar = new QPushButton(QStringLiteral("Alterar"));
    m_btnPublicar = new QPushButton(QStringLiteral("Publicar"));
    m_btnPausar = new QPushButton(QStringLiteral("Pausar"));
    m_btnPausar->setToolTip(QStringLiteral("Tira das vitrines na hora, mas guarda no site (ex.: o imóvel foi alugado; volta "
                                           "a publicar quando vagar)"));
    m_btnTirar = new QPushButton(QStringLiteral("Tirar do ar"));
    m_btnTirar->setToolTip(QStringLiteral("Apaga o anúncio e as fotos do site (aqui eles continuam)"));
    m_btnVer = new QPushButton(QStringLiteral("Ver no site"));
    m_btnExcluir = new QPushButton(QStringLiteral("Excluir"));
    m_btnExcluir->setToolTip(QStringLiteral("Apaga o anúncio e as fotos deste computador (só quando não está no site)"));

    // The button switches between two texts, so the width is measured with "Atualizar no site" in
    // place and the starting text is put back afterwards. Without this, the fixed width would be
    // too small when atualizarBotoes changes the text.
    m_btnPublicar->setText(QStringLiteral("Atualizar no site"));
    const int medida = m_btnPublicar->fontMetrics().horizontalAdvance(m_btnPublicar->text());
    m_btnPublicar->setText(QStringLiteral("Publicar"));
    // The same width for the eight buttons lines up the two rows. A measured text of 120 pixels
    // gives 156, while one of 60 falls back to the minimum of 84 and gives 120.
    for (QPushButton *b : {m_btnNovo, m_btnExibir, m_btnAlterar, m_btnPublicar, m_btnPausar, m_btnTirar, m_btnVer,
                           m_btnExcluir})
        b->setFixedWidth(std::max(medida, 84) + 36);
    auto fileira = [layout](std::initializer_list<QPushButton *> botoes) {
        auto *h = new QHBoxLayout;
        h->addStretch();
        for (QPushButton *b : botoes)
            h->addWidget(b);
        h->addStretch();
        layout->addLayout(h);
    };
    fileira({m_btnNovo, m_btnExibir, m_btnAlterar, m_btnExcluir});
    fileira({m_btnPublicar, m_btnPausar, m_btnTirar, m_btnVer});

    connect(m_btnVitrine, &QPushButton::clicked, this, &AnunciosView::configurarVitrine);
    connect(m_btnConferir, &QPushButton::clicked, this, [this]() { conferirNoSite(true); });
    connect(m_busca, &QLineEdit::textChanged, this, &AnunciosView::carregar);
    // setModel creates the selection model, so these two connections must come after it; setting
    // another model later would leave them on the old one.
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &AnunciosView::atualizarBotoes);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::currentChanged, this, &AnunciosView::atualizarBotoes);
    // Goes through the button, so a double click does nothing while Exibir is disabled.
    connect(m_tabela, &QTableView::doubleClicked, m_btnExibir, &QPushButton::click);
    BuscaNaLista::ligar(m_busca, m_tabela, [this]() { m_btnExibir->click(); });
    connect(m_btnNovo, &QPushButton::clicked, this, &AnunciosView::novo);
    connect(m_btnExibir, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado())
            abrirFicha(id, false);
    });
    connect(m_btnAlterar, &QPushButton::clicked, this, [this]() {
        if (const int id = idSelecionado())
            abrirFicha(id, true);
    });
    // The same button publishes for the first time and updates: both send the state "publicado",
    // and the text alone changes.
    connect(m_btnPublicar, &QPushButton::clicked, this, [this]() { enviar(QStringLiteral("publicado")); });
    connect(m_btnPausar, &QPushButton::clicked, this, [this]() { enviar(QStringLiteral("pausado")); });
    connect(m_btnTirar, &QPushButton::clicked, this, &AnunciosView::tirarDoAr);
    connect(m_btnExcluir, &QPushButton::clicked, this, &AnunciosView::excluir);
    connect(m_btnVer, &QPushButton::clicked, this, &AnunciosView::verNoSite);

    // The local data is shown first; the network check queued below reloads the list when it
    // answers.
    atualizarVitrine();
    carregar();
    // A conferência calada e os modelos saem logo depois de a tela aparecer: preparar os pedidos não atrasa
    // a lista na tela
    QTimer::singleShot(0, this, [this]() {
        // Silent: no busy cursor and no message, even on failure, since the user did not ask for
        // it.
        conferirNoSite(false);
        Anuncios::atualizarModelos(m_rede, [](bool, const QString &) {});
    });
    TecladoDaTela::preparar(this);
}

// Trocada de tela no meio de um envio: o cursor de ocupado não fica preso
AnunciosView::~AnunciosView()
{
    // m_ocupado is true exactly while this screen has one override cursor pushed, so one restore
    // is enough. A callback that arrives later finds its QPointer null and does not restore again.
    if (m_ocupado)
        QApplication::restoreOverrideCursor();
}

// Gives 0 when no row is selected: index returns an invalid index for a row outside the model.
// Callers rely on 0 never being a property to act on.
int AnunciosView::idSelecionado() const
{
    const QModelIndex primeira = m_modelo->index(BuscaNaLista::linhaSelecionada(m_tabela), 0);
    return primeira.isValid() ? primeira.data(Qt::UserRole).toInt() : 0;
}

// Finds the row by id, because its position changes with the order and the search. If the id is
// not in the list, for example filtered out by the search, the selection stays as it was.
void AnunciosView::selecionar(int idImovel)
{
    const auto &linhas = m_modelo->linhas();
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas.at(i).id_imovel == idImovel) {
            m_tabela->selectRow(i);
            m_tabela->setCurrentIndex(m_modelo->index(i, 0));
            return;
        }
}

// Reads the list again with the current search text and keeps the selected advert when it is still
// there. It runs on each letter typed, on synced data and after each action.
void AnunciosView::carregar()
{
    // Must be read before trocar: the model reset clears the selection.
    const int antes = idSelecionado();
    // Keeps the reset and the reselection from calling atualizarBotoes at each step. It lasts
    // until the end of the method, which is why the buttons are updated by hand in the last line.
    const QSignalBlocker bloqueio(m_tabela->selectionModel());
    const QList<Anuncios::LinhaDaLista> linhas = Anuncios::lista(m_busca->text().trimmed());
    // Counts what is in the list, so with a search typed both numbers of the summary refer to the
    // rows found.
    int noAr = 0;
    for (const auto &l : linhas)
        noAr += l.noAr ? 1 : 0;
    m_modelo->trocar(linhas);
    ajustarColunas(m_tabela);
    // Repeated after ajustarColunas so that the title column ends up stretched whatever widths
    // that call has set.
    m_tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_resumo->setText(linhas.isEmpty() ? QStringLiteral("Nenhum anúncio ainda: clique em Novo anúncio.")
                                       : QStringLiteral("%1 anúncio(s), %2 no ar.").arg(Fmt::inteiro(linhas.size()), Fmt::inteiro(noAr)));
    // With nothing selected before, no row is picked here. An advert that has just moved in the
    // order is found again by its id.
    if (antes > 0)
        selecionar(antes);
    BuscaNaLista::selecionarSeUnica(m_busca, m_tabela);
    atualizarBotoes();
}

// Sets the buttons from the selected row and m_ocupado together, so it has to run whenever either
// of them changes. It reads the rows already in the model and does not go to the database.
void AnunciosView::atualizarBotoes()
{
    const int id = idSelecionado();
    const bool sel = id > 0;
    QString situacao;
    QString url;
    for (const auto &l : m_modelo->linhas())
        if (l.id_imovel == id) {
            situacao = l.situacao;
            url = l.url;
        }
    // Without a row the state counts as a draft, so the main button goes back to "Publicar"
    // instead of keeping the text of the last selection.
    if (!sel)
        situacao = QStringLiteral("rascunho");
    m_btnNovo->setEnabled(true);
    m_btnExibir->setEnabled(sel);
    m_btnAlterar->setEnabled(sel);
    m_btnPublicar->setEnabled(sel && !m_ocupado);
    m_btnPublicar->setText(situacao == QLatin1String("publicado") ? QStringLiteral("Atualizar no site")
                                                                  : QStringLiteral("Publicar"));
    // Pausing needs a published advert; a draft or one already paused leaves this disabled.
    m_btnPausar->setEnabled(sel && situacao == QLatin1String("publicado") && !m_ocupado);
    // Also enabled for a paused advert, which is still kept on the site.
    m_btnTirar->setEnabled(sel && situacao != QLatin1String("rascunho") && !m_ocupado);
    m_btnVer->setEnabled(sel && !url.isEmpty());
    // The opposite of Tirar do ar: a published or paused advert has to become a draft before it
    // can be deleted from here.
    m_btnExcluir->setEnabled(sel && situacao == QLatin1String("rascunho") && !m_ocupado);
}

// Qt stacks override cursors, so one is pushed or popped only when the state really changes.
// Calling ocupado(true) twice pushes one cursor, and a single ocupado(false) removes it.
void AnunciosView::ocupado(bool sim)
{
    if (sim && !m_ocupado)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (!sim && m_ocupado)
        QApplication::restoreOverrideCursor();
    // Set before atualizarBotoes, which reads it to disable the buttons that send, take down or
    // delete.
    m_ocupado = sim;
    atualizarBotoes();
}

void AnunciosView::novo()
{
    // Zero or less means no property was chosen.
    const int id = Imoveis::escolher(this, QStringLiteral("Novo anúncio: qual imóvel?"));
    if (id <= 0)
        return;
    // An advert is identified by its property, so a second one is not created: the existing one
    // opens for viewing, and a property without an advert opens ready for editing.
    if (Anuncios::carregar(id).existe) {
        TextoPuro::informar(this, QStringLiteral("Anúncios"), QStringLiteral("Este imóvel já tem anúncio: abro o anúncio dele."));
        abrirFicha(id, false);
    } else {
        abrirFicha(id, true);
    }
}

// Opens the advert in a modal dialog and waits in exec until it closes. The refresh afterwards
// does not depend on how it was closed, because the form may have saved or sent something
// meanwhile.
void AnunciosView::abrirFicha(int idImovel, bool editar)
{
    auto *ficha = new AnuncioFicha(m_rede, nullptr);
    FichaDialog dlg(this, ficha, QSize(900, 820));
    PermissoesTela::aplicar(ficha, QStringLiteral("anuncios"));
    ficha->abrir(idImovel, editar);
    // The title is read after abrir, once the form knows which advert it shows.
    dlg.setWindowTitle(ficha->titulo());
    dlg.ajustarAoConteudo(true);
    dlg.vigiarConteudo();
    dlg.exec();
    carregar();
    atualizarVitrine();
    // carregar brings back the earlier selection; this moves it to the advert just opened, which
    // matters for a new one that was not in the list before.
    selecionar(idImovel);
}

// Sends the selected advert to the site with the state asked for, "publicado" or "pausado". It
// returns at once, and the outcome arrives in the callback.
void AnunciosView::enviar(const QString &situacao)
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    // Only publishing asks about a rented property; pausing goes straight on, since renting is a
    // usual reason to pause.
    if (situacao == QLatin1String("publicado")) {
        const QString sit = Imoveis::situacao(id);
        if (sit != QStringLiteral("Disponível")
            && !TextoPuro::confirmar(this, QStringLiteral("Publicar"),
                          QStringLiteral("Este imóvel está alugado (") + sit
                              + QStringLiteral(").\n\nPublicar mesmo assim (ex.: o contrato termina em breve)?")))
            return;
    }
    // After the question, so a refusal leaves neither the cursor nor the buttons changed.
    ocupado(true);
    QPointer<AnunciosView> eu(this);
    // The id is captured because the user can select another row while the send is running, and
    // the result belongs to this one.
    Anuncios::enviar(m_rede, id, situacao, [eu, id](bool ok, const QString &mensagem) {
        if (!eu)
            return;
        // Comes before the message so that the cursor and the buttons are back to normal while it
        // is on screen.
        eu->ocupado(false);
        // The first publication creates the showcase on the site, so its link may have appeared
        // with this send.
        eu->atualizarVitrine();
        eu->carregar();
        eu->selecionar(id);
        TextoPuro::resultado(eu, ok, QStringLiteral("Anúncios"), mensagem);
    });
}

// Removes the advert and its photos from the site while the local copy stays. It follows the same
// path as enviar: confirm, mark busy, then reload and reselect in the callback.
void AnunciosView::tirarDoAr()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    if (!TextoPuro::confirmar(this, QStringLiteral("Tirar do ar"),
                   QStringLiteral("Apagar este anúncio e as fotos do site?\n\nAqui no tarvelo eles continuam, para publicar "
                                  "de novo quando quiser. (Para só esconder por um tempo, use Pausar.)")))
        return;
    ocupado(true);
    QPointer<AnunciosView> eu(this);
    Anuncios::tirarDoAr(m_rede, id, [eu, id](bool ok, const QString &mensagem) {
        if (!eu)
            return;
        eu->ocupado(false);
        eu->carregar();
        eu->selecionar(id);
        TextoPuro::resultado(eu, ok, QStringLiteral("Anúncios"), mensagem);
    });
}

// Deletes the local advert. Unlike the sends, it takes no network manager and finishes before
// returning, so there is no busy state or callback.
void AnunciosView::excluir()
{
    const int id = idSelecionado();
    if (id < 1)
        return;
    if (!TextoPuro::confirmar(this, QStringLiteral("Excluir"),
                   QStringLiteral("Apagar o anúncio de ") + Imoveis::descricao(id)
                       + QStringLiteral(" e as fotos dele deste computador?\n\nO imóvel continua cadastrado. Isso não tem "
                                        "volta.")))
        return;
    QString erro;
    if (!Anuncios::excluir(id, &erro))
        TextoPuro::avisar(this, QStringLiteral("Excluir"), erro);
    // Runs after a failure too, so the list shows what is really stored. After a success the id is
    // gone and nothing is reselected.
    carregar();
}

// Asks the site for the state of the adverts and reloads the list. With avisarUsuario false, as
// when the screen opens, neither the cursor nor a message shows that it ran.
void AnunciosView::conferirNoSite(bool avisarUsuario)
{
    if (avisarUsuario)
        ocupado(true);
    QPointer<AnunciosView> eu(this);
    Anuncios::conferir(m_rede, [eu, avisarUsuario](bool ok, const QString &texto) {
        if (!eu)
            return;
        // Tied to the same flag as the start: a silent check never marked the screen busy, so it
        // must not clear the busy state of a send that is still running.
        if (avisarUsuario)
            eu->ocupado(false);
        // Também na falha de uma linha: as outras ficaram guardadas
        eu->carregar();
        if (ok) {
            if (avisarUsuario)
                TextoPuro::informar(eu, QStringLiteral("Anúncios"),
                         QStringLiteral("Conferido. O seu cadastro está liberado para o portal por cidade."));
        } else if (avisarUsuario) {
            TextoPuro::avisar(eu, QStringLiteral("Anúncios"), texto);
        }
    });
}

// Shows the showcase link when there is an address, or a hint about the first publication when
// there is none. It reads the stored data and makes no request itself.
void AnunciosView::atualizarVitrine()
{
    const Anuncios::Vitrine v = Anuncios::vitrine();
    if (!v.url.isEmpty()) {
        // The label interprets rich text, so a quote or an ampersand in the address would break
        // the link if it went in raw. The single arg fills both places marked %1: the target and
        // the visible text.
        const QString url = v.url.toHtmlEscaped();
        m_vitrine->setText(QStringLiteral("Sua vitrine: <a href=\"%1\">%1</a>").arg(url)
                           + (v.portal ? QString() : QStringLiteral(" · fora do portal por cidade")));
    } else {
        m_vitrine->setText(QStringLiteral("<span style='color:gray'>A sua vitrine é criada no site ao publicar o primeiro "
                                          "anúncio. Confira antes os dados de contato em <b>Vitrine...</b></span>"));
    }
}

// Sends the advert again after its property has been saved, so the site follows the change. It
// uses the widget and the manager it is given, so the caller can be another screen.
void AnunciosView::atualizarDepoisDoImovel(QWidget *tela, QNetworkAccessManager *rede, int idImovel)
{
    const Anuncios::Anuncio anuncio = Anuncios::carregar(idImovel);
    // A draft or paused advert must not go on air because its property was edited, and a user who
    // may not publish sends nothing. Both cases end without a message.
    if (anuncio.situacao != QLatin1String("publicado") || !Usuarios::podePublicarAnuncios())
        return;
    QPointer<QWidget> guarda(tela);
    // The manager has to stay alive until the answer comes; the widget may go earlier, and then
    // the warning is dropped.
    Anuncios::enviar(rede, idImovel, QStringLiteral("publicado"), [guarda](bool ok, const QString &motivo) {
        // Success is silent. A failure is told because the property is already saved here while
        // the site still has the old data.
        if (ok || !guarda)
            return;
        TextoPuro::avisar(guarda, QStringLiteral("Anúncio"),
               QStringLiteral("O imóvel foi salvo, mas o anúncio dele no site NÃO foi atualizado (faça em "
                              "Anúncios → Atualizar no site):\n\n")
                   + motivo);
    });
}

void AnunciosView::verNoSite()
{
    const int id = idSelecionado();
    if (id <= 0)
        return;
    // Reads the stored advert at the moment of the click instead of using the address held in the
    // list row.
    const Anuncios::Anuncio a = Anuncios::carregar(id);
    // Só http e https: o endereço veio do servidor
    if (!a.url.isEmpty() && Anuncios::enderecoAbrivel(a.url))
        QDesktopServices::openUrl(QUrl(a.url));
}
