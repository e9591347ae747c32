#include "janela/Partida.h"

#include "anuncios/AnunciosView.h"
#include "backup/BackupNuvem.h"
#include "backup/BackupVizinhos.h"
#include "backup/RecuperacaoDialog.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/PastaSegura.h"
#include "chamados/ChamadosTela.h"
#include "cadastro/MeuCadastro.h"
#include "comum/cofre/TokenNoCofre.h"
#include "comuns/TextoPuro.h"
#include "comuns/TrabalhoDeFundo.h"
#include "documentos/DocumentosTarvelo.h"
#include "imoveis/ImoveisView.h"
#include "janela/FiltrosAplicacao.h"
#include "janela/MainWindow.h"
#include "janela/VizinhosDaNota.h"
#include "janela/VizinhosDoLivro.h"
#include "janela/VizinhosDosDocumentos.h"
#include "janela/VizinhosDosLoteamentos.h"
#include "comuns/FocoVisivel.h"
#include "comuns/Versao.h"
#include "credito/ConsultaCreditoTela.h"
#include "nfse/Nfse.h"
#include "comum/nfse/OndrelNfse.h"
#include "nfse/Nfse.h"
#include "lancamentos/Cobrancas.h"
#include "recebimentos/RecebimentosTarvelo.h"
#include "recebimentos/RecebimentosVizinhos.h"
#include "rede/EntrarRedeDialog.h"
#include "rede/SyncArquivos.h"
#include "rede/SyncRede.h"
#include "usuarios/Atividades.h"
#include "api/ApiHttp.h"
#include "usuarios/AuthSistema.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTranslator>
#include <QVariant>
#include <QtDebug>

#include <memory>

namespace Partida {

void configurarAplicacao(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Tarvelo"));
    FocoVisivel::usarNaAplicacao();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/resources/images/app_icon.png")));
    app.installEventFilter(new RodaDoMouse(&app));
    app.installEventFilter(new TextoCortado(&app));
}

QString carregarTraducao(QApplication &app, QTranslator &tradutor, const QString &pastaPrograma, const QString &pastaDoQt)
{
    const QLocale ptBr(QLocale::Portuguese, QLocale::Brazil);
    const QStringList pastas = {pastaPrograma + QStringLiteral("/translations"), pastaDoQt};
    for (const QString &pasta : pastas) {
        for (const char *base : {"qt", "qtbase"}) {
            if (tradutor.load(ptBr, QLatin1String(base), QStringLiteral("_"), pasta)) {
                app.installTranslator(&tradutor);
                return tradutor.filePath();
            }
        }
    }
    return QString();
}

bool reservarPasta(const QStringList &argumentos, QString *erro, int esperaAoReiniciar)
{
    if (DbLocal::reservarPasta(0, erro))
        return true;
    if (!argumentos.contains(QStringLiteral("--reiniciando")))
        return false;
    // A cópia que a restauração reiniciou começa enquanto a anterior ainda fecha: espera por ela em passos
    // curtos, com um aviso na tela (ainda não há janela nenhuma)
    std::unique_ptr<QLabel> aviso;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        aviso = std::make_unique<QLabel>(QStringLiteral("Esperando a outra cópia do tarvelo fechar…"));
        aviso->setObjectName(QStringLiteral("esperaDaOutraCopia"));
        aviso->setWindowTitle(QStringLiteral("tarvelo"));
        aviso->setTextFormat(Qt::PlainText);
        aviso->setMargin(24);
        aviso->setWindowFlag(Qt::WindowStaysOnTopHint);
        aviso->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QElapsedTimer relogio;
    relogio.start();
    bool reservou = false;
    for (qint64 falta = esperaAoReiniciar; !reservou && falta > 0; falta = esperaAoReiniciar - relogio.elapsed()) {
        QCoreApplication::processEvents();
        reservou = DbLocal::reservarPasta(int(qMin<qint64>(falta, 100)), erro);
    }
    if (aviso)
        QApplication::restoreOverrideCursor();
    return reservou;
}

bool abrirBanco(QString *erro)
{
    if (!DbLocal::inicializar(erro))
        return false;
    QString detalhe;
    QSqlDatabase db = QSqlDatabase::database();
    if (SyncArquivos::preparar(&detalhe) && Atividades::preparar(db, &detalhe))
        return true;
    // O banco já foi lido inteiro: a preparação que não grava é o disco ou a permissão, dito como tal
    const QString explicado = DbLocal::semGravar(detalhe);
    if (erro)
        *erro = explicado.isEmpty() ? detalhe : explicado;
    return false;
}

bool protegerPastaAntiga(QObject *dono)
{
    const QString marca = QStringLiteral("pasta_protegida");
    if (CfgApp::valor(marca) == QLatin1String("1"))
        return false;
    const QString pastaDoBanco = QFileInfo(DbLocal::arquivoAberto()).absolutePath();
    const QStringList pastas = {pastaDoBanco, QDir::cleanPath(pastaDoBanco + QStringLiteral("/../db-backup"))};
    TrabalhoDeFundo::rodar(
        dono,
        [pastas](TrabalhoDeFundo::Andamento &andamento) {
            andamento.informar(QStringLiteral("Deixando a pasta de dados só para este usuário"));
            for (const QString &pasta : pastas)
                if (!PastaSegura::protegerTudo(pasta, [&andamento] { return !andamento.cancelado(); }))
                    return;
        },
        [marca](bool cancelado) {
            QString erro;
            // Sem a marca, a partida seguinte percorre de novo
            if (!cancelado && !CfgApp::salvar(marca, QStringLiteral("1"), &erro))
                qWarning().noquote() << "[Partida] a pasta de dados ficou só do dono, mas a marca não gravou:" << erro;
        });
    return true;
}

LoginDialog::Acoes acoesDoLogin()
{
    LoginDialog::Acoes a;
    a.recuperar = [](QWidget *pai) {
        RecuperacaoDialog recuperacao(pai);
        recuperacao.exec();
        return BackupNuvem::reinicioPendente();
    };
    a.entrarNaRede = [](QWidget *pai) {
        EntrarRedeDialog entrada(pai);
        return entrada.exec() == QDialog::Accepted;
    };
    a.redeVisivel = &SyncRede::redeVisivel;
    return a;
}

QString versaoParaNfse(const QString &versao) { return versao.left(20).trimmed(); }

int executar(int argc, char *argv[])
{
    int resultado = 0;
    {
        QApplication app(argc, argv);
        resultado = rodar(app);
    }
    return resultado;
}

int rodar(QApplication &app)
{
    configurarAplicacao(app);

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto tradutor = std::make_unique<QTranslator>();
    carregarTraducao(app, *tradutor, QApplication::applicationDirPath(),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));

    // Antes de tocar em qualquer arquivo da pasta: outra cópia do programa já aberta nela fica sozinha
    QString erroDaPasta;
    if (!reservarPasta(QApplication::arguments(), &erroDaPasta)) {
        qWarning().noquote() << "[Partida]" << erroDaPasta;
        TextoPuro::erro(nullptr, QStringLiteral("tarvelo"), erroDaPasta);
        return 1;
    }

    QString mensagemRestauracao;
    const bool restaurou = DbLocal::aplicarRestauracaoPendente(&mensagemRestauracao);
    if (!restaurou && !mensagemRestauracao.isEmpty())
        TextoPuro::avisar(nullptr, QStringLiteral("Restauração do backup"), mensagemRestauracao);

    QString erro;
    if (!abrirBanco(&erro)) {
        TextoPuro::erro(nullptr, QStringLiteral("tarvelo"),
                              QStringLiteral("Não foi possível abrir o banco de dados:\n\n") + erro);
        return 1;
    }

    TokenNoCofre::configurar(QStringLiteral("tarvelo"), DbLocal::pastaDeDados(), MeuCadastro::tokenDoBanco,
                            MeuCadastro::gravarTokenDoBanco);
    RecebimentosTarvelo::configurar();
    // As cobranças no banco levam a regra de atraso do livro pela função que recebem aqui
    RecebimentosLocal::definirRegraDoAtraso(&Cobrancas::regraDoAtrasoParaPix);
    // O backup na nuvem sai só do computador responsável da rede, pelas funções que recebe aqui
    BackupNuvem::definirVizinhos({&SyncRede::tarefaDesteComputador, &SyncRede::textoSoResponsavel});
    // Os valores dos documentos leem imóveis, lançamentos e vendas pelas funções que recebem aqui
    ValoresDocumento::definirVizinhos(VizinhosDosDocumentos::dosValores());
    DocumentosTarvelo::configurar();
    // A nota fiscal (as linhas e a fila de e-mails) lê o livro, os imóveis e as vendas pelas funções que recebem aqui
    Nfse::definirVizinhos(VizinhosDaNota::dasLinhas());
    // A aba "Portal" da ficha da pessoa lista os acessos e abre o diálogo dos chamados pelo que recebe aqui
    PessoasView::definirPortal(ChamadosTela::portalDaPessoa());
    // O imóvel salvo atualiza o anúncio publicado dele pela função que recebe aqui
    ImoveisView::definirAnuncioAposSalvar(&AnunciosView::atualizarDepoisDoImovel);
    // A ficha do lote abre a do interessado e a da venda pelas funções que recebe aqui
    LoteamentosTela::definirVizinhos(VizinhosDosLoteamentos::dasFichas());
    // "Gerar o mês" conta e abre os reajustes do mês pelas funções que recebe aqui
    GerarMesDialog::definirReajustes(VizinhosDoLivro::reajustesDoMes());

    if (restaurou)
        TextoPuro::informar(nullptr, QStringLiteral("Restauração do backup"),
                                 mensagemRestauracao
                                     + QStringLiteral("\n\nPara entrar, use o login e a senha do tarvelo que eram usados "
                                                      "quando o backup foi feito."));

    AuthSistema::configurarModuloAcesso(ApiHttp::postar);

    OndrelNfse::Programa programa;
    programa.nome = QStringLiteral("tarvelo");
    programa.ondeEscolherCertificado = QStringLiteral("na configuração da nota");
    programa.dicaCertificadoInvalido = QString();
    programa.donoDoCertificado = QStringLiteral("de quem emite a nota (o condomínio ou a imobiliária).");
    programa.versaoAplicativo = versaoParaNfse(QStringLiteral("Tarvelo ") + Versao::texto());
    OndrelNfse::configurar(programa);
    // Os endereços do SPC (TARVELO_SPC_PRODUCAO, TARVELO_SPC_TREINAMENTO; só https://)
    ConsultaCreditoTela::aplicarEnderecos();

    if (!LoginDialog::autenticarNaEntrada(nullptr, acoesDoLogin()))
        return 0;

    // O computador que aparece no registro de atividades: o nome da máquina na rede local.
    const QString login = AuthSistema::loginAtual();
    Atividades::iniciarSessao(login, QSysInfo::machineHostName());

    int resultado = 0;
    {
        auto janela = std::make_unique<MainWindow>();
        janela->show();
        protegerPastaAntiga(janela.get());
        resultado = app.exec();
    }
    QApplication::removeTranslator(tradutor.get());
    return resultado;
}

} // namespace Partida
