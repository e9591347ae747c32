/*
 * Runs the three imports of a loteamento from the window's side: file choice, waiting with
 * progress, and the message at the end. The lot sheet is decoded to text here and written by the
 * model in a background job. A DXF goes straight to the drawing dialog, a DWG is first turned into
 * a DXF by an external process, and a contour file goes to the model as raw bytes. The two
 * background writes share one path, gravarAoFundo over esperarComAndamento, which holds the caller
 * in a nested event loop until the end callback arrives. The time limits are one process-wide
 * value.
 */
#include "loteamentos/LoteamentosTela.h"

#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"
#include "comuns/TrabalhoDeFundo.h"
#include "pessoas/EscolherPessoa.h"

#include "loteamentos/ImportarDesenhoDialog.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

// As importações do loteamento: a planilha de lotes, o desenho do topógrafo (DXF, ou DWG convertido pelo
// programa de fora) e o arquivo de contornos.

namespace {

// Returns a reference to a single static, so definirLimitesDaConversao writes the same object that
// the waits read. There is no lock around it.
LoteamentosTela::LimitesDaConversao &limites()
{
    static LoteamentosTela::LimitesDaConversao l;
    return l;
}

// Appended to the DWG failure text, which is why it starts with a blank line of its own.
const QString kConselho = QStringLiteral("\n\nSe continuar, no programa do topógrafo (AutoCAD, BricsCAD, ZWCAD...) abra o desenho, use "
                                         "\"Salvar como\" → DXF e importe o DXF aqui.");

// `nome` is empty when the user picked the DXF itself. For a converted DWG it carries the name of
// the chosen file, because the path then points to a temporary desenho.dxf.
bool importarDxf(QWidget *pai, int idGrupo, const QString &dxf, const QString &nome)
{
    return ImportarDesenhoDialog::importar(pai, idGrupo, dxf, nome);
}

} // namespace

// Applies to waits that start afterwards: converterDwg copies the limits on entry and
// esperarComAndamento reads mostrarMs once.
void LoteamentosTela::definirLimitesDaConversao(const LimitesDaConversao &l) { limites() = l; }

LoteamentosTela::LimitesDaConversao LoteamentosTela::limitesDaConversao() { return limites(); }

// Tries three readings in order: the encoding named by a byte order mark, then UTF-8, then
// Latin-1. A UTF-8 mark takes the second path, like a file with no mark.
QString LoteamentosTela::textoDaPlanilha(const QByteArray &bytes)
{
    // O "Texto Unicode" do Excel (e outras planilhas) é UTF-16 com a marca do começo: lido como ela diz
    if (const std::optional<QStringConverter::Encoding> marca = QStringConverter::encodingForData(bytes);
        marca && *marca != QStringConverter::Utf8) {
        QStringDecoder pelaMarca(*marca);
        QString texto = pelaMarca(bytes);
        // A mark left in the text would stick to the first cell of the first line.
        if (texto.startsWith(QChar(0xFEFF)))
            texto.remove(0, 1);
        return texto;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Latin-1 is the last resort because it accepts every byte. Example: "José;" saved in Latin-1
    // has the byte E9 followed by 3B, which is invalid UTF-8, so the whole file is read again with
    // one character per byte.
    QString texto = utf8(bytes);
    if (utf8.hasError() || texto.contains(QChar(0xFFFD)))
        texto = QString::fromLatin1(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

// Returns true only after the lots were written. Giving up, a refusal and a failure all return
// false, the failures after their own message.
bool LoteamentosTela::importarLotes(QWidget *pai, int idGrupo)
{
    if (idGrupo <= 0 || !podeAlterarImoveis(pai))
        return false;
    const QString titulo = QStringLiteral("Importar lotes");
    // As colunas lidas são as da posição: o filtro diz a ordem antes de o arquivo ser escolhido
    const QString caminho = QFileDialog::getOpenFileName(pai, QStringLiteral("Lotes do loteamento (planilha)"), QDir::homePath(),
                                                         QStringLiteral("Planilha CSV com as colunas ") + Loteamentos::colunasDaPlanilha()
                                                             + QStringLiteral(" (*.csv *.txt)"));
    if (caminho.isEmpty())
        return false;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        TextoPuro::avisar(pai, titulo, QStringLiteral("Não consegui abrir o arquivo."));
        return false;
    }
    const QString texto = textoDaPlanilha(arquivo.readAll());
    // Um binário (a pasta de trabalho do Excel ou do LibreOffice é um zip) não tem linhas a ler: cada pedaço dele viraria
    // "faltam colunas"
    if (texto.contains(QChar(0))) {
        TextoPuro::avisar(pai, titulo,
                          QStringLiteral("O arquivo não é uma planilha em texto (CSV): é de outro tipo, como a pasta de trabalho do "
                                         "Excel (.xlsx) ou do LibreOffice (.ods).\n\nNa planilha, use \"Salvar como\" → CSV e "
                                         "importe o CSV. Nada foi gravado."));
        return false;
    }
    // Stays 0 when the answer is No, and gravarPlanilha passes it on as the owner id.
    int dono = 0;
    if (TextoPuro::perguntar(pai, titulo,
                             QStringLiteral("Escolher agora o proprietário dos lotes (a loteadora)?\n\nEle vai como vendedor nas vendas. "
                                            "Dá para pôr depois, na ficha de cada lote em Imóveis."),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        dono = EscolherPessoa::escolher(pai, QStringLiteral("Proprietário dos lotes (a loteadora)"), 0, QString());
    const Loteamentos::ImportacaoDaPlanilha r = gravarPlanilha(pai, idGrupo, texto, dono);
    // Tested before `ok`: the cancelled result never sets `ok`, and would otherwise be shown as a
    // warning instead of plain information.
    if (r.cancelada) {
        TextoPuro::informar(pai, titulo, r.texto);
        return false;
    }
    if (!r.ok) {
        TextoPuro::avisar(pai, titulo, r.texto);
        return false;
    }
    QString mensagem = QStringLiteral("✅ %1 lote(s) novo(s), %2 atualizado(s).").arg(Fmt::inteiro(r.criados)).arg(Fmt::inteiro(r.atualizados));
    // On success this text is an optional extra note, while in the two branches above it is the
    // whole message.
    if (!r.texto.isEmpty())
        mensagem += QStringLiteral("\n\n") + r.texto;
    TextoPuro::informar(pai, titulo, mensagem);
    return true;
}

// Starts the job through `comecar` and blocks its caller, not the window, until the job reports
// its end. False does not prove that nothing was written: a cancel clicked after the job's last
// check still lets it commit. Callers that need the outcome must take it from the job's result.
bool LoteamentosTela::esperarComAndamento(QWidget *pai, const QString &titulo, const QString &rotulo, const QString &cancelando,
                                          const ComecarTrabalho &comecar)
{
    // O trabalho anda fora da linha da janela: a janela segue pintando e respondendo, com o andamento à vista
    QProgressDialog progresso(rotulo, QStringLiteral("Cancelar"), 0, 100, pai);
    progresso.setWindowTitle(titulo);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(limites().mostrarMs);
    // The drawing job reports 100 before it confirms the transaction. With auto close and auto
    // reset on, the dialog would vanish at that point, with the commit still to come.
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    progresso.setValue(0); // conta o prazo para aparecer a partir daqui
    // O fim chega por aqui mesmo se esta função já voltou (o programa fechando no meio): nada da pilha nele
    struct Espera
    {
        bool acabou = false;
        bool cancelou = false;
        // Becomes null when the loop on the stack is destroyed, so a late end just sets a flag in
        // the shared state.
        QPointer<QEventLoop> laco;
    };
    auto espera = std::make_shared<Espera>();
    QEventLoop laco;
    espera->laco = &laco;
    QPointer<QProgressDialog> barra(&progresso);
    // `comecar` may call the end callback before it returns, and may return null:
    // importarDesenhoAoFundo does both when the user's level is refused.
    const std::shared_ptr<TrabalhoDeFundo::Andamento> andamento = comecar(
        &progresso,
        [barra](int porcento) {
            if (barra)
                barra->setValue(porcento);
        },
        [espera]() {
            espera->acabou = true;
            if (espera->laco)
                espera->laco->quit();
        });
    if (andamento)
        QObject::connect(&progresso, &QProgressDialog::canceled, &laco, [andamento, barra, espera, cancelando] {
            // Cancelling is a request. The loop is not quit here, because the job still has to
            // notice it, undo its transaction and report the end.
            espera->cancelou = true;
            andamento->cancelar();
            if (barra)
                barra->setLabelText(cancelando);
        });
    // If the end already came, its quit() hit a loop that was not running and had no effect;
    // entering exec() now would wait for a second end that never comes.
    if (!espera->acabou)
        laco.exec();
    // Closing the dialog emits canceled. Still connected, that would mark a finished import as
    // cancelled.
    QObject::disconnect(&progresso, nullptr, &laco, nullptr);
    progresso.close();
    if (!espera->acabou && andamento)
        andamento->cancelar(); // o laço parou sem o fim (o programa saindo): o trabalho para sem deixar nada
    return espera->acabou && !espera->cancelou;
}

namespace {

// O resultado do trabalho do modelo que grava fora da linha da janela (importarCsvAoFundo, importarDesenhoAoFundo),
// esperado com o andamento à vista; `cancelado` é o que se diz quando a espera para sem o fim
template <typename Resultado, typename AoFundo>
Resultado gravarAoFundo(QWidget *pai, const QString &titulo, const QString &rotulo, const QString &cancelando, const Resultado &cancelado,
                        const AoFundo &aoFundo)
{
    // Starts as the cancelled result and keeps that value if the wait stops without an end. It is
    // shared so that a late end still has somewhere valid to write.
    auto fim = std::make_shared<Resultado>(cancelado);
    // The returned bool is ignored on purpose of accuracy: when a cancel arrives too late, the
    // job's own result says that the data was written, and that is what the user gets to see.
    LoteamentosTela::esperarComAndamento(pai, titulo, rotulo, cancelando,
                                         [&](QObject *dono, std::function<void(int)> aoAndar, std::function<void()> aoTerminar) {
                                             return aoFundo(dono, std::move(aoAndar), [fim, aoTerminar](const Resultado &r) {
                                                 *fim = r;
                                                 // Must come after the copy, since it releases the
                                                 // wait and *fim is read right after.
                                                 aoTerminar();
                                             });
                                         });
    return *fim;
}

} // namespace

Loteamentos::ImportacaoDaPlanilha LoteamentosTela::gravarPlanilha(QWidget *pai, int idGrupo, const QString &texto, int idProprietario)
{
    Loteamentos::ImportacaoDaPlanilha cancelada;
    cancelada.cancelada = true;
    cancelada.texto = QStringLiteral("Importação cancelada: nenhum lote foi gravado.");
    return gravarAoFundo(pai, QStringLiteral("Importar lotes"), QStringLiteral("Gravando os lotes da planilha..."),
                         QStringLiteral("Cancelando: nada do que foi lido fica gravado..."), cancelada,
                         [&](QObject *dono, std::function<void(int)> aoAndar, std::function<void(const Loteamentos::ImportacaoDaPlanilha &)> aoTerminar) {
                             return Loteamentos::importarCsvAoFundo(dono, idGrupo, texto, idProprietario, std::move(aoAndar), std::move(aoTerminar));
                         });
}

// Same wait as gravarPlanilha, but the message travels in `erro`. The sentence matches the one the
// writer gives when it is cancelled between two lots.
Loteamentos::ImportacaoDoDesenho LoteamentosTela::gravarDesenho(QWidget *pai, int idGrupo, const QByteArray &dados)
{
    Loteamentos::ImportacaoDoDesenho cancelada;
    cancelada.cancelada = true;
    cancelada.erro = QStringLiteral("Importação cancelada: nenhum contorno foi gravado.");
    return gravarAoFundo(pai, QStringLiteral("Desenho dos lotes"), QStringLiteral("Gravando os contornos dos lotes..."),
                         QStringLiteral("Cancelando: nada do desenho fica gravado..."), cancelada,
                         [&](QObject *dono, std::function<void(int)> aoAndar, std::function<void(const Loteamentos::ImportacaoDoDesenho &)> aoTerminar) {
                             return Loteamentos::importarDesenhoAoFundo(dono, idGrupo, dados, std::move(aoAndar), std::move(aoTerminar));
                         });
}

// The environment variable wins over the dwg2dxf beside the executable. If it is unset, or names
// something that is not an executable file, the search moves on to the second; an empty return
// means neither served.
QString LoteamentosTela::conversor()
{
    const QString doAmbiente = qEnvironmentVariable("TARVELO_DWG2DXF");
    for (const QString &c : {doAmbiente, QCoreApplication::applicationDirPath() + QStringLiteral("/dwg2dxf")}) {
        const QFileInfo info(c);
        if (!c.isEmpty() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

// Returns the path of the DXF written inside `pasta`, or an empty string with `erro` filled. The
// caller owns the folder and must keep it until the DXF has been read.
QString LoteamentosTela::converterDwg(QWidget *pai, const QString &dwg, const QString &pasta, QString *erro)
{
    erro->clear();
    const QString programa = conversor();
    if (programa.isEmpty()) {
        *erro = QStringLiteral("O conversor de DWG (dwg2dxf) não está junto do tarvelo. Reinstale o tarvelo.");
        return QString();
    }
    const QString saida = pasta + QStringLiteral("/desenho.dxf");
    const LimitesDaConversao prazo = limites();
    QProcess processo;
    // Error output joins standard output, so the readAll() below sees both when it looks for the
    // reason of a failure.
    processo.setProcessChannelMode(QProcess::MergedChannels);
    // Minimum and maximum both 0 give a busy bar, as the converter reports no percentage.
    QProgressDialog progresso(QStringLiteral("Convertendo o DWG em DXF..."), QStringLiteral("Cancelar"), 0, 0, pai);
    progresso.setWindowTitle(QStringLiteral("Desenho dos lotes (DWG)"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(prazo.mostrarMs);
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    progresso.setValue(0); // conta o prazo para aparecer a partir daqui
    QEventLoop laco;
    bool cancelou = false;
    QTimer limite;
    limite.setSingleShot(true);
    // Four events leave the loop: the end of the process, a process error, the cancel button and
    // the time limit. Just the cancel sets a flag; the rest is told apart by the process state
    // afterwards.
    QObject::connect(&processo, &QProcess::finished, &laco, &QEventLoop::quit);
    QObject::connect(&processo, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
    QObject::connect(&progresso, &QProgressDialog::canceled, &laco, [&] {
        cancelou = true;
        laco.quit();
    });
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    // Sem shell: o programa e cada argumento inteiros, com espaços e aspas como estão
    processo.start(programa, {QStringLiteral("-y"), QStringLiteral("-o"), saida, dwg}, QIODevice::ReadWrite);
    // Started before waitForStarted, so the launch counts towards the total limit.
    limite.start(prazo.totalMs);
    processo.waitForStarted(prazo.inicioMs);
    // When the launch failed, the quit from errorOccurred has already been spent; entering the
    // loop would hang there until the time limit.
    if (processo.state() == QProcess::Running)
        laco.exec();
    // Fechar a janela do progresso também avisaria "cancelado": daqui em diante ela não fala mais
    QObject::disconnect(&progresso, nullptr, &laco, nullptr);
    if (processo.state() != QProcess::NotRunning) {
        // The process is ended before returning, because the caller then deletes the folder it
        // writes to. The wait for its death is itself bounded by morteMs.
        processo.kill();
        processo.waitForFinished(prazo.morteMs);
        progresso.close();
        *erro = cancelou ? QStringLiteral("Conversão cancelada.") : QStringLiteral("A conversão do DWG demorou demais (mais de 5 minutos).");
        return QString();
    }
    progresso.close();
    const QFileInfo dxf(saida);
    // A process that never started still reports a normal exit with code 0, hence the separate
    // FailedToStart test. The file must also exist and not be empty.
    if (processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0 && processo.error() != QProcess::FailedToStart
        && dxf.isFile() && dxf.size() > 0)
        return saida;
    QStringDecoder local(QStringDecoder::System);
    const QStringList linhas = QString(local(processo.readAll())).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    QString detalhe;
    // Each accepted line overwrites the previous one, so the last stands. From "Warning: x",
    // "ERROR: a", "ERROR: b" the message shows "ERROR: b".
    for (const QString &l : linhas)
        if (!l.startsWith(QLatin1String("Warning")) && !l.trimmed().isEmpty())
            detalhe = l.trimmed();
    *erro = QStringLiteral("O conversor não conseguiu ler este DWG") + (detalhe.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detalhe + QLatin1Char('.'))
            + QStringLiteral("\nPode ser uma versão do AutoCAD que ele ainda não lê, ou o arquivo danificado.");
    return QString();
}

// The suffix picks the route, ignoring case. Whatever is neither dxf nor dwg is treated as a
// contour file, and the model refuses it if its content does not have the expected format.
bool LoteamentosTela::importarDesenho(QWidget *pai, int idGrupo)
{
    if (idGrupo <= 0 || !podeAlterarImoveis(pai))
        return false;
    const QString caminho = QFileDialog::getOpenFileName(pai, QStringLiteral("Desenho dos lotes (DXF)"), QDir::homePath(),
                                                         QStringLiteral("Desenho do topógrafo (*.dwg *.DWG *.dxf *.DXF);;Arquivo de "
                                                                        "contornos do tarvelo (*.json)"));
    if (caminho.isEmpty())
        return false;
    const QString tipo = QFileInfo(caminho).suffix().toLower();
    if (tipo == QLatin1String("dxf"))
        return importarDxf(pai, idGrupo, caminho, QString());
    if (tipo == QLatin1String("dwg")) {
        const QString tituloDwg = QStringLiteral("Desenho dos lotes (DWG)");
        // A pasta temporária (e o DXF nela) sai ao fim da importação, depois do diálogo do desenho
        QTemporaryDir pasta;
        QString erro;
        // With no valid temporary folder the converter is not called and `erro` stays empty, which
        // selects the generic sentence below.
        const QString dxf = pasta.isValid() ? converterDwg(pai, caminho, pasta.path(), &erro) : QString();
        if (dxf.isEmpty()) {
            TextoPuro::avisar(pai, tituloDwg, (erro.isEmpty() ? QStringLiteral("Não consegui converter o DWG.") : erro) + kConselho);
            return false;
        }
        return importarDxf(pai, idGrupo, dxf, QFileInfo(caminho).fileName());
    }
    const QString titulo = QStringLiteral("Desenho dos lotes");
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        TextoPuro::avisar(pai, titulo, QStringLiteral("Não consegui abrir o arquivo."));
        return false;
    }
    const Loteamentos::ImportacaoDoDesenho r = gravarDesenho(pai, idGrupo, arquivo.readAll());
    if (r.cancelada) {
        TextoPuro::informar(pai, titulo, r.erro);
        return false;
    }
    if (!r.ok) {
        TextoPuro::avisar(pai, titulo, r.erro);
        return false;
    }
    const int contornos = r.contornos;
    const QStringList &naoCadastrados = r.naoCadastrados, &semContorno = r.semContorno, &semLocalizacao = r.semLocalizacao;
    // The closing sentence depends on how many lots lack a position. With 10 distinct lots
    // written: 0 without it says all were located, 10 says the file has none, and 3 lists those
    // three by name.
    QString texto = QStringLiteral("✅ %1 lote(s) com o contorno do desenho. Na planta, cada lote aparece pintado inteiro na cor da situação")
                        .arg(Fmt::inteiro(contornos));
    // A localização só é dita do que o arquivo trouxe e ficou gravado
    if (semLocalizacao.isEmpty())
        texto += QStringLiteral("; a localização (latitude e longitude) de cada um foi para o cadastro do imóvel.");
    else if (semLocalizacao.size() >= contornos)
        texto += QStringLiteral(". O arquivo não traz a localização (latitude e longitude) dos lotes: o cadastro dos imóveis ficou como "
                                "estava.");
    else
        texto += QStringLiteral("; a localização (latitude e longitude) dos outros foi para o cadastro do imóvel.\n\nSem a localização "
                                "no arquivo (o cadastro ficou como estava): %1.")
                     .arg(semLocalizacao.join(QStringLiteral(", ")));
    if (!semContorno.isEmpty())
        texto += QStringLiteral("\n\nSem contorno no desenho (continuam com o marcador na imagem da planta): ") + semContorno.join(QStringLiteral(", "))
                 + QLatin1Char('.');
    // These names are in normalised form, unlike the list above, which shows the stored text:
    // "Quadra A" with lot "07" in the file appears as "A7".
    if (!naoCadastrados.isEmpty())
        texto += QStringLiteral("\n\nNo desenho, mas não cadastrados (Importar lotes / Novo lote): ") + naoCadastrados.join(QStringLiteral(", "))
                 + QLatin1Char('.');
    TextoPuro::informar(pai, titulo, texto);
    return true;
}
