// A pasta de dados é da conta que usa o programa: com a umask de sempre (022) as pastas nascem 700 e os
// arquivos 600 (o banco e os arquivos dele, as cópias de segurança, a restauração preparada, a chave deste
// computador, as fotos e os arquivos que chegam da rede), o que uma versão anterior deixou aberto fica só do
// dono depois da partida (uma vez, fora da linha da janela), e um atalho (link simbólico) plantado lá dentro
// nunca recebe uma gravação.
#include "BancoTeste.h"
#include "anuncios/DadosAnuncios.h"
#include "vistorias/VistoriasDeTeste.h"

#include "anuncios/Anuncios.h"
#include "backup/BackupCripto.h"
#include "backup/BackupNuvem.h"
#include "backup/DbBackup.h"
#include "banco/CfgApp.h"
#include "banco/DbLocal.h"
#include "banco/Segredos.h"
#include "comuns/Arquivos.h"
#include "janela/Partida.h"
#include "rede/SyncArquivos.h"
#include "vistorias/Vistorias.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// O modo (as nove permissões) de um caminho, sem seguir atalho
int modo(const QString &caminho)
{
    struct stat st;
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

bool ehAtalho(const QString &caminho) { return QFileInfo(caminho).isSymLink(); }

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool escrever(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Cada pasta e arquivo abaixo da pasta dada que não é só do dono (o caminho e o modo)
QStringList abertosATodos(const QString &pasta)
{
    QStringList abertos;
    if (modo(pasta) != 0700)
        abertos << QStringLiteral("%1 %2").arg(pasta).arg(modo(pasta), 0, 8);
    QDirIterator it(pasta, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString c = it.next();
        const int m = modo(c);
        const int esperado = QFileInfo(c).isDir() ? 0700 : 0600;
        if (m != esperado)
            abertos << QStringLiteral("%1 %2").arg(c).arg(m, 0, 8);
    }
    return abertos;
}

QString fotoDeTeste(const QString &pasta, int semente = 1)
{
    return VistoriasDeTeste::gravarImagem(pasta, QStringLiteral("foto-%1.jpg").arg(semente), VistoriasDeTeste::imagem(900, 600, semente));
}

// Uma vistoria com um cômodo, com o id pedido para a vistoria
int vistoriaComComodo(int idVistoria)
{
    BancoTeste::exec(QStringLiteral("INSERT INTO vistorias (id, id_contrato, tipo, data) VALUES (?, 1, 'entrada', '2025-01-10')"),
                     {idVistoria});
    return VistoriasDeTeste::comodo(idVistoria, QStringLiteral("Sala"), 1);
}

// A umask de quem abre o programa do jeito de sempre; volta à de antes no fim
class Umask
{
public:
    explicit Umask(mode_t m) : m_antes(::umask(m)) {}
    ~Umask() { ::umask(m_antes); }

private:
    mode_t m_antes;
};

} // namespace

class TstPastaDeDados : public QObject
{
    Q_OBJECT

private slots:
    void init() { DbLocal::fechar(); }

    void nasceSoDoDono();
    void partidaFechaOQueFicouAberto();
    void atalhosNuncaRecebemGravacao_data();
    void atalhosNuncaRecebemGravacao();
    void bancoQueEhAtalhoNaoAbre_data();
    void bancoQueEhAtalhoNaoAbre();
};

void TstPastaDeDados::nasceSoDoDono()
{
    const Umask umask(022);
    QTemporaryDir fora;
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    const QString dados = b.pasta();
    QString erro;

    // O banco e os arquivos dele
    QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')")));
    QVERIFY(QFileInfo::exists(b.caminhoDb() + QStringLiteral("-wal")));
    QVERIFY(QFileInfo::exists(b.caminhoDb() + QStringLiteral("-shm")));

    // As fotos do anúncio e da vistoria, e um arquivo que chega de outro computador
    DadosAnuncios::imovel(5, QStringLiteral("casa"));
    QVERIFY2(!Anuncios::adicionarFoto(5, fotoDeTeste(fora.path()), &erro).isEmpty(), qPrintable(erro));
    const int comodo = vistoriaComComodo(7);
    QVERIFY2(!Vistorias::acrescentarFoto(7, comodo, fotoDeTeste(fora.path(), 2), &erro).isEmpty(), qPrintable(erro));
    const QString chegou = QStringLiteral("db/vistorias/8/0123456789abcdef-g.jpg");
    QVERIFY2(SyncArquivos::gravar({SyncArquivos::chaveDoArquivo(chegou), chegou, 0}, "jpeg de outro computador", &erro),
             qPrintable(erro));

    // A cópia do dia, a cópia antes de atualizar e a chave deste computador (sem cofre, nas configurações)
    QVERIFY2(DbBackup::executar(&erro), qPrintable(erro));
    QVERIFY(!Segredos::selar("segredo").isEmpty());
    const QString configuracoes = QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).fileName();
    QCOMPARE(modo(configuracoes), 0600);

    // A restauração preparada: do arquivo cifrado ao .restaurar, e dele ao banco no lugar
    const QByteArray chave(32, 'k');
    const QString copia = fora.filePath(QStringLiteral("copia.db"));
    QVERIFY2(DbLocal::copiarBanco(DbLocal::arquivoAberto(), copia, &erro), qPrintable(erro));
    const QString cifrado = fora.filePath(QStringLiteral("copia.bin"));
    QVERIFY2(BackupCripto::cifrarArquivo(copia, cifrado, chave, &erro), qPrintable(erro));
    QVERIFY2(BackupNuvem::prepararRestauracao(cifrado, chave, QString(), 1, &erro), qPrintable(erro));
    QCOMPARE(modo(b.caminhoDb() + QStringLiteral(".restaurar")), 0600);
    b.fechar();
    QVERIFY(DbLocal::aplicarRestauracaoPendente(&erro));
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));

    // Um banco de versão anterior: a cópia antes da atualização
    QVERIFY(BancoTeste::exec(QStringLiteral("PRAGMA user_version = 18")));
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
    QVERIFY(!QDir(dados + QStringLiteral("/db-backup")).entryList({QStringLiteral("antes-da-atualizacao-v18-*")}).isEmpty());
    QVERIFY(!QDir(dados + QStringLiteral("/db-backup")).entryList({QStringLiteral("antes-da-restauracao-*")}).isEmpty());

    QCOMPARE(abertosATodos(dados + QStringLiteral("/db")), QStringList());
    QCOMPARE(abertosATodos(dados + QStringLiteral("/db-backup")), QStringList());
}

void TstPastaDeDados::partidaFechaOQueFicouAberto()
{
    // O que uma versão anterior criou com a umask 022: pastas 755, arquivos 644
    const Umask umask(022);
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    QString erro;
    QVERIFY2(DbBackup::executar(&erro), qPrintable(erro));
    QVERIFY(!Segredos::selar("segredo").isEmpty());
    b.fechar();
    const QString dados = b.pasta();
    const QStringList arquivos = {QStringLiteral("/db/anuncios/5/0123456789abcdef-g.jpg"),
                                  QStringLiteral("/db/vistorias/7/0123456789abcdef-m.jpg"),
                                  QStringLiteral("/db/chamados/3/f1.jpg")};
    for (const QString &a : arquivos)
        QVERIFY(escrever(dados + a, "foto"));
    const QString configuracoes = QSettings(QStringLiteral("Ondrel Tec"), QStringLiteral("Tarvelo")).fileName();
    for (const QString &pasta : {dados + QStringLiteral("/db"), dados + QStringLiteral("/db-backup")}) {
        QVERIFY(::chmod(QFile::encodeName(pasta).constData(), 0755) == 0);
        QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString c = it.next();
            QVERIFY(::chmod(QFile::encodeName(c).constData(), QFileInfo(c).isDir() ? 0755 : 0644) == 0);
        }
    }
    QVERIFY(::chmod(QFile::encodeName(configuracoes).constData(), 0644) == 0);
    QVERIFY(!abertosATodos(dados + QStringLiteral("/db")).isEmpty());

    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
    // A partida abre o banco sem percorrer a pasta; a passada de depois da janela, fora da linha dela, fecha tudo
    QObject janela;
    QVERIFY(Partida::protegerPastaAntiga(&janela));
    QTRY_COMPARE(CfgApp::valor(QStringLiteral("pasta_protegida")), QStringLiteral("1"));
    QCOMPARE(abertosATodos(dados + QStringLiteral("/db")), QStringList());
    QCOMPARE(abertosATodos(dados + QStringLiteral("/db-backup")), QStringList());
    QCOMPARE(modo(configuracoes), 0600);

    // Uma vez só: nas partidas seguintes a pasta não é percorrida de novo (um arquivo aberto à mão fica), e o
    // que o programa grava já nasce só do dono
    const QString foto = dados + arquivos.first();
    QVERIFY(::chmod(QFile::encodeName(foto).constData(), 0644) == 0);
    QVERIFY2(b.reabrir(&erro), qPrintable(erro));
    QVERIFY(!Partida::protegerPastaAntiga(&janela));
    QCOMPARE(modo(foto), 0644);
    QTemporaryDir fora;
    const int comodo = vistoriaComComodo(9);
    const QString nova = Vistorias::acrescentarFoto(9, comodo, fotoDeTeste(fora.path()), &erro);
    QVERIFY2(!nova.isEmpty(), qPrintable(erro));
    QVERIFY(::chmod(QFile::encodeName(foto).constData(), 0600) == 0);
    QCOMPARE(abertosATodos(dados + QStringLiteral("/db")), QStringList());
    QCOMPARE(abertosATodos(dados + QStringLiteral("/db-backup")), QStringList());
}

void TstPastaDeDados::atalhosNuncaRecebemGravacao_data()
{
    QTest::addColumn<QString>("caso");
    QTest::newRow("pasta de uma vistoria") << QStringLiteral("vistoria");
    QTest::newRow("arquivo de uma foto do anúncio") << QStringLiteral("foto");
    QTest::newRow("parcial de um arquivo que chega da rede") << QStringLiteral("parcial");
    QTest::newRow("pasta das cópias de segurança") << QStringLiteral("db-backup");
    QTest::newRow("pasta das cópias antes de atualizar") << QStringLiteral("db-backup-atualizacao");
    QTest::newRow("banco preparado para restaurar") << QStringLiteral("restaurar");
}

void TstPastaDeDados::atalhosNuncaRecebemGravacao()
{
    QFETCH(QString, caso);
    QTemporaryDir fora;
    BancoTeste b;
    QVERIFY2(b.ok(), qPrintable(b.erro()));
    const QString dados = b.pasta();
    const QString alvo = fora.filePath(QStringLiteral("alvo"));
    QString erro;

    if (caso == QLatin1String("vistoria")) {
        QVERIFY(QDir().mkpath(alvo));
        QVERIFY(QDir().mkpath(dados + QStringLiteral("/db/vistorias")));
        QVERIFY(QFile::link(alvo, dados + QStringLiteral("/db/vistorias/7")));
        const int comodo = vistoriaComComodo(7);
        QVERIFY(Vistorias::acrescentarFoto(7, comodo, fotoDeTeste(fora.path()), &erro).isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("atalho")), qPrintable(erro));
        QCOMPARE(QDir(alvo).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QCOMPARE(BancoTeste::contar(QStringLiteral("SELECT COUNT(*) FROM vistoria_fotos")), 0);
    } else if (caso == QLatin1String("foto")) {
        // A mesma foto, tirada do anúncio, com atalhos plantados no lugar dos dois arquivos dela
        DadosAnuncios::imovel(5, QStringLiteral("casa"));
        const QString foto = fotoDeTeste(fora.path());
        const QString id = Anuncios::adicionarFoto(5, foto, &erro);
        QVERIFY2(!id.isEmpty(), qPrintable(erro));
        QVERIFY(BancoTeste::exec(QStringLiteral("DELETE FROM anuncio_fotos")));
        for (const bool grande : {true, false}) {
            const QString arquivo = Anuncios::arquivoFoto(5, id, grande);
            QVERIFY(QFile::remove(arquivo));
            QVERIFY(escrever(alvo + (grande ? QStringLiteral("-g") : QStringLiteral("-m")), "de outra pessoa"));
            QVERIFY(QFile::link(alvo + (grande ? QStringLiteral("-g") : QStringLiteral("-m")), arquivo));
        }
        QCOMPARE(Anuncios::adicionarFoto(5, foto, &erro), id);
        for (const bool grande : {true, false}) {
            const QString arquivo = Anuncios::arquivoFoto(5, id, grande);
            QCOMPARE(conteudo(alvo + (grande ? QStringLiteral("-g") : QStringLiteral("-m"))), QByteArray("de outra pessoa"));
            QVERIFY(!ehAtalho(arquivo));
            QVERIFY(conteudo(arquivo).startsWith("\xFF\xD8"));
        }
    } else if (caso == QLatin1String("parcial")) {
        const QString caminho = QStringLiteral("db/anuncios/5/0123456789abcdef-g.jpg");
        const QString destino = dados + QLatin1Char('/') + caminho;
        QVERIFY(escrever(alvo, "de outra pessoa"));
        QVERIFY(QDir().mkpath(QFileInfo(destino).absolutePath()));
        QVERIFY(QFile::link(alvo, destino + QStringLiteral(".parcial")));
        QVERIFY2(SyncArquivos::gravar({SyncArquivos::chaveDoArquivo(caminho), caminho, 0}, "jpeg da rede", &erro),
                 qPrintable(erro));
        QCOMPARE(conteudo(alvo), QByteArray("de outra pessoa"));
        QVERIFY(!ehAtalho(destino));
        QCOMPARE(conteudo(destino), QByteArray("jpeg da rede"));
    } else if (caso == QLatin1String("db-backup") || caso == QLatin1String("db-backup-atualizacao")) {
        QVERIFY(QDir().mkpath(alvo));
        QVERIFY(QFile::link(alvo, dados + QStringLiteral("/db-backup")));
        if (caso == QLatin1String("db-backup")) {
            QVERIFY(!DbBackup::executar(&erro));
        } else {
            QVERIFY(BancoTeste::exec(QStringLiteral("PRAGMA user_version = 18")));
            QVERIFY(!b.reabrir(&erro));
        }
        QVERIFY2(erro.contains(QStringLiteral("atalho")), qPrintable(erro));
        QCOMPARE(QDir(alvo).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    } else {
        // Um banco do tarvelo fora da pasta, apontado pelo nome que a restauração espera
        const QString copia = fora.filePath(QStringLiteral("outro.db"));
        QVERIFY2(DbLocal::copiarBanco(DbLocal::arquivoAberto(), copia, &erro), qPrintable(erro));
        const QByteArray antes = conteudo(copia);
        b.fechar();
        QVERIFY(QFile::link(copia, b.caminhoDb() + QStringLiteral(".restaurar")));
        QVERIFY(!DbLocal::aplicarRestauracaoPendente(&erro));
        QVERIFY2(erro.startsWith(QStringLiteral("A restauração do backup não foi feita: ")) && erro.contains(QStringLiteral("atalho")),
                 qPrintable(erro));
        QVERIFY(!ehAtalho(b.caminhoDb()));
        QVERIFY(!QFileInfo::exists(b.caminhoDb() + QStringLiteral(".restaurar")) && !ehAtalho(b.caminhoDb() + QStringLiteral(".restaurar")));
        QVERIFY2(b.reabrir(&erro), qPrintable(erro));
        QVERIFY(BancoTeste::exec(QStringLiteral("INSERT INTO pessoas (id, nome) VALUES (1, 'Ana')")));
        b.fechar();
        QVERIFY(conteudo(copia) == antes);
    }
}

void TstPastaDeDados::bancoQueEhAtalhoNaoAbre_data()
{
    QTest::addColumn<QString>("atalho");
    QTest::newRow("o banco") << QStringLiteral("/db/tarvelo.db");
    QTest::newRow("a pasta do banco") << QStringLiteral("/db");
}

void TstPastaDeDados::bancoQueEhAtalhoNaoAbre()
{
    QFETCH(QString, atalho);
    QTemporaryDir fora;
    BancoTeste b(false);
    const QString dados = b.pasta();
    // Um banco de verdade fora da pasta de dados, no lugar do banco ou da pasta dele
    const QString alvo = atalho.endsWith(QLatin1String(".db")) ? fora.filePath(QStringLiteral("alvo.db")) : fora.filePath(QStringLiteral("alvo"));
    {
        DbLocal::usarPastaDeDados(fora.path());
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        DbLocal::fechar();
        QVERIFY(QFile::rename(fora.filePath(QStringLiteral("db/tarvelo.db")), fora.filePath(QStringLiteral("alvo.db"))));
        QVERIFY(QDir().mkpath(fora.filePath(QStringLiteral("alvo"))));
        QVERIFY(QFile::copy(fora.filePath(QStringLiteral("alvo.db")), fora.filePath(QStringLiteral("alvo/tarvelo.db"))));
        DbLocal::usarPastaDeDados(dados);
    }
    QDir(dados).removeRecursively();
    QVERIFY(QDir().mkpath(dados + QStringLiteral("/db")));
    if (atalho == QLatin1String("/db"))
        QVERIFY(QDir(dados + QStringLiteral("/db")).removeRecursively());
    QVERIFY(QFile::link(alvo, dados + atalho));
    const QByteArray antes = conteudo(fora.filePath(QStringLiteral("alvo.db")));
    const QByteArray antesNaPasta = conteudo(fora.filePath(QStringLiteral("alvo/tarvelo.db")));

    QString erro;
    QVERIFY(!b.reabrir(&erro));
    QVERIFY2(erro.startsWith(QStringLiteral("O banco de dados não foi aberto: ")) && erro.contains(QStringLiteral("atalho")),
             qPrintable(erro));
    b.fechar();
    QVERIFY(conteudo(fora.filePath(QStringLiteral("alvo.db"))) == antes);
    QVERIFY(conteudo(fora.filePath(QStringLiteral("alvo/tarvelo.db"))) == antesNaPasta);
    QVERIFY(!QFileInfo::exists(fora.filePath(QStringLiteral("alvo/tarvelo.db-wal"))));
}

QTEST_MAIN(TstPastaDeDados)
#include "tst_pastadedados.moc"
