// Fotos do banco: a cópia cifrada do banco que o responsável manda e quem entra baixa.
#include "rede/SyncRede.h"

#include "api/ApiHttp.h"
#include "backup/BackupCripto.h"
#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "banco/LeituraDireta.h"
#include "banco/Segredos.h"
#include "banco/SyncLocal.h"
#include "banco/Transacao.h"
#include "comum/json/OndrelJson.h"
#include "comuns/Fmt.h"
#include "comuns/TrabalhoDeFundo.h"
#include "rede/SyncLotes.h"
#include "rede/SyncRotulos.h"
#include "usuarios/Atividades.h"
#include "usuarios/Usuarios.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

#include <sqlite3.h>

namespace {

constexpr int kTempoDaFotoMs = 600000;
constexpr int kRegistrosDoDescarte = 10; // os registros nomeados no aviso das mudanças que a foto descarta
constexpr int kTempoDaConsultaMs = 120000;

QString aspas(const QString &nome)
{
    QString n = nome;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList colunas(const QString &esquema, const QString &tabela)
{
    QStringList nomes;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("PRAGMA %1.table_info(%2)").arg(esquema, tabela)))
        while (q.next())
            nomes << q.value(1).toString();
    return nomes;
}

bool rodar(QSqlDatabase db, const QString &sql, QString *erro)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (erro)
        *erro = ErroDoBanco::texto(q.lastError());
    return false;
}

// Enquanto vive, o banco da foto fica preso à conexão padrão como "foto"
class Anexo
{
public:
    explicit Anexo(const QString &caminho)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS foto"));
        q.addBindValue(caminho);
        m_ok = q.exec();
        if (!m_ok)
            m_erro = ErroDoBanco::texto(q.lastError());
    }
    ~Anexo()
    {
        if (m_ok)
            QSqlQuery().exec(QStringLiteral("DETACH DATABASE foto"));
    }
    Anexo(const Anexo &) = delete;
    Anexo &operator=(const Anexo &) = delete;
    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }

private:
    bool m_ok = false;
    QString m_erro;
};

// Tira da cópia a mandar o que é só deste computador: o token, a chave dos dados, o login guardado e
// o registro de mudanças. A captura e o registro de atividades da cópia ficam calados antes, para que
// essas escritas não deixem rastro nela. Roda na linha do trabalho da foto, por uma conexão própria; a
// `continuar` falsa para o VACUUM no meio.
bool limparCopia(const QString &caminho, QString *erro, const std::function<bool()> &continuar)
{
    const QString nome = QStringLiteral("sync_foto");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(caminho);
        if (!db.open()) {
            if (erro)
                *erro = ErroDoBanco::texto(db.lastError());
        } else {
            if (sqlite3 *h = LeituraDireta::conexao(db))
                sqlite3_progress_handler(
                    h, 1000, [](void *f) { return (*static_cast<const std::function<bool()> *>(f))() ? 0 : 1; },
                    const_cast<std::function<bool()> *>(&continuar));
            ok = rodar(db, QStringLiteral("UPDATE sync_estado SET valor = '0' WHERE chave = 'captura'"), erro)
                 && rodar(db, QStringLiteral("UPDATE atividade_sessao SET ativo = 0"), erro)
                 && Segredos::limpar(db, erro)
                 && rodar(db, QStringLiteral("DELETE FROM cfg_acesso"), erro)
                 && rodar(db, QStringLiteral("DELETE FROM sync_mudancas"), erro)
                 && rodar(db, QStringLiteral("DELETE FROM sync_lotes_enviados"), erro)
                 && rodar(db, QStringLiteral("VACUUM"), erro);
            if (sqlite3 *h = LeituraDireta::conexao(db))
                sqlite3_progress_handler(h, 0, nullptr, nullptr);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

// O que a foto leva para a linha do trabalho e o que traz de volta
struct FotoAMandar
{
    QString banco;
    QString copia;
    QString cifrado;
    QByteArray chave;

    QString erro;
    QByteArray bytes;
    QString sha;
};

// A foto baixada, a caminho da troca das tabelas
struct FotoRecebida
{
    QString sha;
    QString cifrado;
    QString banco;
    QByteArray chave;

    QString erro;
};

// As mudanças que a rede ainda não recebeu: as capturadas ainda soltas, as de lotes que o servidor não
// confirmou e as anotadas só aqui
QString naoEnviadas()
{
    return QStringLiteral(" FROM sync_mudancas WHERE lote_id IN ('', '%1') OR lote_id IN "
                          "(SELECT lote_id FROM sync_lotes_enviados WHERE seq = 0)")
        .arg(QLatin1String(SyncLocal::kLoteSoAqui));
}

} // namespace

int SyncRede::mudancasNaoEnviadas()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT COUNT(*)") + naoEnviadas()) && q.next())
        return q.value(0).toInt();
    return 0;
}

namespace {

// As colunas da linha como a foto do banco a tem (vazio quando a foto não a tem ou não abre)
QVariantMap linhaDaFoto(const QString &foto, const QString &tabela, const QString &condicao, const QVariantList &valores)
{
    QVariantMap colunas;
    if (foto.isEmpty())
        return colunas;
    const QString nome = QStringLiteral("sync_foto_nomes");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(foto);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(tabela, condicao));
            for (const QVariant &v : valores)
                q.addBindValue(v);
            if (q.exec() && q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    colunas.insert(q.record().fieldName(i), q.value(i));
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return colunas;
}

} // namespace

SyncRede::Descarte SyncRede::lerDescarte(const QString &foto)
{
    Descarte d;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT tabela, chave, operacao") + naoEnviadas() + QStringLiteral(" ORDER BY id")))
        return d;
    // Cada registro mexido, na ordem da primeira mudança, com as operações feitas nele
    struct Registro
    {
        QString tabela, chave;
        QString operacoes;
    };
    QList<Registro> registros;
    QHash<QPair<QString, QString>, qsizetype> posicao;
    while (q.next()) {
        const QPair<QString, QString> r{q.value(0).toString(), q.value(1).toString()};
        auto it = posicao.constFind(r);
        if (it == posicao.constEnd()) {
            it = posicao.insert(r, registros.size());
            registros.append({r.first, r.second, {}});
        }
        registros[*it].operacoes += q.value(2).toString();
    }
    q.finish();
    QList<const Registro *> mostrados;
    for (const Registro &r : std::as_const(registros)) {
        // Criado e apagado sem chegar à rede: nada dele se perde
        if (r.operacoes.startsWith(QLatin1Char('i')) && r.operacoes.endsWith(QLatin1Char('d')))
            continue;
        d.quantidade += int(r.operacoes.size());
        if (mostrados.size() < kRegistrosDoDescarte)
            mostrados << &r;
        else
            ++d.outrosRegistros;
    }
    // O nome de cada registro mostrado, lido antes de a foto tomar o lugar dele
    static const QRegularExpression nomeSimples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\z"));
    for (const Registro *r : std::as_const(mostrados)) {
        const QString &tabela = r->tabela;
        const QJsonObject k = QJsonDocument::fromJson(r->chave.toUtf8()).object();
        QStringList partes;
        QVariantList valores;
        for (auto it = k.constBegin(); it != k.constEnd(); ++it) {
            if (!nomeSimples.match(it.key()).hasMatch())
                break;
            partes << it.key() + QStringLiteral(" = ?");
            valores << it.value().toVariant();
        }
        if (!nomeSimples.match(tabela).hasMatch() || partes.size() != k.size() || partes.isEmpty()) {
            d.registros << SyncRotulos::rotuloDaTabela(tabela);
            continue;
        }
        const QString condicao = partes.join(QStringLiteral(" AND "));
        QSqlQuery existe;
        existe.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(tabela, condicao));
        for (const QVariant &v : std::as_const(valores))
            existe.addBindValue(v);
        if (!existe.exec() || !existe.next()) {
            // Apagado aqui: o nome que ele tinha na última mudança dele anotada aqui, ou o que tem na foto
            // (a rede ainda o tem, e ele volta com ela)
            QVariantMap colunas;
            QSqlQuery antes;
            antes.prepare(QStringLiteral("SELECT colunas FROM sync_mudancas WHERE tabela = ? AND chave = ? AND colunas <> '' "
                                         "ORDER BY id DESC LIMIT 1"));
            antes.addBindValue(tabela);
            antes.addBindValue(r->chave);
            if (antes.exec() && antes.next())
                colunas = QJsonDocument::fromJson(antes.value(0).toString().toUtf8()).object().toVariantMap();
            if (SyncRotulos::colunaDeNome(QSet<QString>(colunas.keyBegin(), colunas.keyEnd())).isEmpty())
                colunas = linhaDaFoto(foto, tabela, condicao, valores);
            const QString rotulo = SyncRotulos::rotuloDasColunas(tabela, colunas);
            d.registros << (rotulo == SyncRotulos::rotuloDaTabela(tabela) ? rotulo + QStringLiteral(" (apagado aqui)") : rotulo);
            continue;
        }
        const QStringList daTabela = colunas(QStringLiteral("main"), tabela);
        const QSet<QString> nomes(daTabela.cbegin(), daTabela.cend());
        d.registros << SyncRotulos::rotuloDoRegistro(tabela, nomes, condicao, valores);
    }
    return d;
}

QString SyncRede::textoDoDescarte(const Descarte &d)
{
    QString texto = QStringLiteral("%1 alteração(ões) feita(s) neste computador sem chegar à rede ficaram de fora: os dados "
                                   "daqui agora são os da rede.")
                        .arg(Fmt::inteiro(d.quantidade));
    if (d.registros.isEmpty())
        return texto;
    texto += QStringLiteral(" Estavam em: ") + d.registros.join(QStringLiteral(", "));
    if (d.outrosRegistros > 0)
        texto += QStringLiteral(" e mais %1 registro(s)").arg(Fmt::inteiro(d.outrosRegistros));
    return texto + QLatin1Char('.');
}

void SyncRede::mandarFoto(long long ateSeq, Conclusao aoTerminar)
{
    auto fim = [this, aoTerminar](bool ok, const QString &texto) {
        m_fotoEmAndamento = false;
        if (!m_andamentoDaFoto.isEmpty()) {
            m_andamentoDaFoto.clear();
            Q_EMIT mudou();
        }
        if (aoTerminar)
            aoTerminar(ok, texto);
    };
    if (m_fotoEmAndamento) {
        if (aoTerminar)
            aoTerminar(false, QStringLiteral("Já há uma foto do banco em andamento."));
        return;
    }
    m_fotoEmAndamento = true;

    auto foto = std::make_shared<FotoAMandar>();
    const QString base = pastaDoBanco() + QStringLiteral("/sync-foto");
    foto->banco = DbLocal::arquivoAberto();
    foto->copia = base + QStringLiteral(".db");
    foto->cifrado = base + QStringLiteral(".cif");
    foto->chave = chave();

    // A cópia, a limpeza, a cifra e a leitura do arquivo inteiro rodam fora da linha da janela; o ciclo
    // segue quando a foto termina (a conclusão)
    TrabalhoDeFundo::rodar(
        this,
        [foto](TrabalhoDeFundo::Andamento &andamento) {
            const auto continuar = [&andamento]() { return !andamento.cancelado(); };
            auto falhar = [&foto](const QString &texto) {
                QFile::remove(foto->copia);
                QFile::remove(foto->cifrado);
                foto->erro = texto.isEmpty() ? QStringLiteral("A foto do banco foi interrompida.") : texto;
            };
            QFile::remove(foto->copia);
            QFile::remove(foto->cifrado);
            QString erro;
            andamento.informar(QStringLiteral("copiando o banco"));
            if (!DbLocal::copiarBanco(foto->banco, foto->copia, &erro, continuar))
                return falhar(erro);
            // Uma cópia que ainda tem o token, a chave ou o login guardado nunca é cifrada nem mandada
            andamento.informar(QStringLiteral("tirando da cópia o que é só deste computador"));
            if (!limparCopia(foto->copia, &erro, continuar) || andamento.cancelado())
                return falhar(andamento.cancelado() ? QString() : erro);
            andamento.informar(QStringLiteral("compactando e cifrando"), 0);
            const bool cifrou = BackupCripto::cifrarArquivo(foto->copia, foto->cifrado, foto->chave, &erro,
                                                            [&andamento](double feito) {
                                                                andamento.informar(QStringLiteral("compactando e cifrando"),
                                                                                   qBound(0, int(feito * 100), 100));
                                                                return !andamento.cancelado();
                                                            });
            QFile::remove(foto->copia);
            if (!cifrou || andamento.cancelado())
                return falhar(andamento.cancelado() ? QString() : erro);
            {
                QFile f(foto->cifrado);
                if (!f.open(QIODevice::ReadOnly))
                    return falhar(f.errorString());
                foto->bytes = f.readAll();
            }
            QFile::remove(foto->cifrado);
            foto->sha = hexSha256(foto->bytes);
        },
        [this, foto, ateSeq, fim](bool) {
            if (!foto->erro.isEmpty()) {
                fim(false, foto->erro);
                return;
            }
            m_andamentoDaFoto = QStringLiteral("foto do banco: enviando...");
            Q_EMIT mudou();
            Cabecalhos extras = cabecalhos();
            extras.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream")});
            extras.append({QByteArrayLiteral("X-Ate-Seq"), QByteArray::number(ateSeq)});
            extras.append({QByteArrayLiteral("X-Conteudo-Sha256"), foto->sha.toLatin1()});
            const QByteArray bytes = std::exchange(foto->bytes, QByteArray());
            ApiHttp::requisitarBruto(
                rede(), QByteArrayLiteral("POST"), QStringLiteral("/v1/sync/fotos"), bytes, extras,
                [this, fim](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroDeRede) {
                    if (status == 200)
                        fim(true, QString());
                    else
                        fim(false, textoDoErro(status, resposta, erroDeRede));
                },
                kTempoDaFotoMs);
        },
        [this](const QString &passo, int porcento) {
            m_andamentoDaFoto = porcento < 0 ? QStringLiteral("foto do banco: %1...").arg(passo)
                                             : QStringLiteral("foto do banco: %1 (%2%)...").arg(passo).arg(porcento);
            Q_EMIT mudou();
        });
}

void SyncRede::baixarEAplicarFoto(std::function<void(bool, long long, const QString &)> aoTerminar)
{
    auto fim = [this, aoTerminar](bool ok, long long seq, const QString &texto) {
        m_fotoEmAndamento = false;
        if (aoTerminar)
            aoTerminar(ok, ok ? seq : 0, texto);
    };
    if (m_fotoEmAndamento) {
        if (aoTerminar)
            aoTerminar(false, 0, QStringLiteral("Já há uma foto do banco em andamento."));
        return;
    }
    m_fotoEmAndamento = true;
    m_descarteDaFoto = {};

    ApiHttp::requisitarBruto(
        rede(), QByteArrayLiteral("GET"), QStringLiteral("/v1/sync/fotos/ultima"), QByteArray(), cabecalhos(),
        [this, fim](int status, const QByteArray &, const QJsonObject &resposta, const QString &erroDeRede) {
            if (status != 200) {
                fim(false, 0, textoDoErro(status, resposta, erroDeRede));
                return;
            }
            const QString fotoId = resposta.value(QStringLiteral("foto_id")).toVariant().toString();
            // Um número que não é inteiro de 64 bits (1.5, 1e19, texto) não vale como 0
            const long long ateSeq = OndrelJson::naoNegativo(resposta.value(QStringLiteral("ate_seq"))).value_or(-1);
            const QString sha = resposta.value(QStringLiteral("sha256")).toString();
            // O número vai no caminho do pedido: nada de barras, pontos ou espaços vindos de fora
            static const QRegularExpression idAceito(QStringLiteral("^[A-Za-z0-9_-]{1,100}\\z"));
            if (!idAceito.match(fotoId).hasMatch() || ateSeq < 0) {
                fim(false, 0, QStringLiteral("O servidor respondeu sem uma foto do banco válida (tente de novo)."));
                return;
            }
            // A foto do banco tem o tamanho do banco inteiro: vai para o disco enquanto chega, nunca inteira na
            // memória; só do dono, inteira ou nada, e nunca através de um atalho deixado na pasta do banco
            auto recebida = std::make_shared<FotoRecebida>();
            recebida->sha = sha;
            recebida->cifrado = pastaDoBanco() + QStringLiteral("/sync-foto-recebida.cif");
            recebida->banco = pastaDoBanco() + QStringLiteral("/sync-foto-recebida.db");
            recebida->chave = chave();
            ApiHttp::baixar(
                rede(), QStringLiteral("/v1/sync/fotos/") + fotoId, cabecalhos(), recebida->cifrado,
                [this, fim, ateSeq, recebida](int statusArquivo, const QByteArray &, const QJsonObject &respostaArquivo,
                                              const QString &erroArquivo) {
                    if (statusArquivo != 200) {
                        fim(false, 0, textoDoErro(statusArquivo, respostaArquivo, erroArquivo));
                        return;
                    }
                    // A conferência e a decifra rodam fora da linha da janela; a troca das tabelas, numa transação
                    // da conexão padrão, volta para ela
                    TrabalhoDeFundo::rodar(
                        this,
                        [recebida](TrabalhoDeFundo::Andamento &andamento) {
                            andamento.informar(QStringLiteral("conferindo e decifrando"));
                            if (!recebida->sha.isEmpty() && recebida->sha != BackupCripto::sha256Arquivo(recebida->cifrado)) {
                                QFile::remove(recebida->cifrado);
                                recebida->erro = QStringLiteral("A foto do banco chegou diferente da enviada (tente de novo).");
                                return;
                            }
                            QString erro;
                            QFile::remove(recebida->banco);
                            const bool abriu =
                                BackupCripto::decifrarArquivo(recebida->cifrado, recebida->banco, recebida->chave, &erro);
                            QFile::remove(recebida->cifrado);
                            if (!abriu) {
                                QFile::remove(recebida->banco);
                                recebida->erro = QStringLiteral("Não consegui abrir a foto do banco (a chave deste computador é "
                                                                "diferente: entre pela recuperação do backup). ")
                                                 + erro;
                            }
                        },
                        [this, recebida, fim, ateSeq](bool cancelado) {
                            if (cancelado || !recebida->erro.isEmpty()) {
                                QFile::remove(recebida->banco);
                                fim(false, 0, cancelado ? QStringLiteral("A foto do banco foi interrompida.") : recebida->erro);
                                return;
                            }
                            QString erro;
                            const QString banco = recebida->banco;
                            // O que a foto vai descartar, lido logo antes da troca (na mesma linha, sem
                            // gravação no meio): quem pediu a foto conta ao usuário
                            const Descarte descarte = lerDescarte(banco);
                            // Vigiadas as gravações, o banco põe na fila da janela um aviso por linha
                            // gravada, de qualquer tabela: a troca de todas elas seriam milhões. A vigia
                            // para durante a troca e volta se o que se grava ainda fica só aqui
                            const bool vigiava = !m_driverVigiado.isNull();
                            pararDeVigiarGravacoes();
                            const bool aplicou = aplicarFoto(banco, ateSeq, &erro);
                            if (vigiava && SyncLocal::captura() == SyncLocal::Captura::SoNesteComputador)
                                vigiarGravacoes();
                            QFile::remove(banco);
                            if (!aplicou) {
                                fim(false, 0, erro);
                                return;
                            }
                            m_descarteDaFoto = descarte;
                            Q_EMIT mudou();
                            avisarDadosRecebidos();
                            fim(true, ateSeq, QString());
                        });
                },
                kTempoDaFotoMs, ApiHttp::Tamanho::FotoDoBanco);
        },
        kTempoDaConsultaMs);
}

bool SyncRede::aplicarFoto(const QString &caminhoDb, long long ateSeq, QString *erro)
{
    // A foto do banco da rede é gravada pelo sistema, não pelo usuário desta tela
    const Usuarios::PeloSistema sistema;
    auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    if (!QFile::exists(caminhoDb))
        return falhar(QStringLiteral("A foto do banco recebida não foi encontrada."));
    const QString naoAbre = QStringLiteral("A foto do banco recebida não abre como banco de dados: ");
    Anexo anexo(caminhoDb);
    if (!anexo.ok())
        return falhar(naoAbre + anexo.erro());
    {
        // O ATTACH aceita qualquer arquivo; só a primeira leitura diz se é um banco
        QSqlQuery q;
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM foto.sqlite_master")) || !q.next())
            return falhar(naoAbre + ErroDoBanco::texto(q.lastError()));
        // Um banco sem nenhuma das tabelas trocadas (um arquivo vazio, por exemplo) não é foto do sistema:
        // aplicado, não trocaria nada e ainda moveria o número do último lote
        QStringList tabelas;
        if (q.exec(QStringLiteral("SELECT name FROM foto.sqlite_master WHERE type = 'table'")))
            while (q.next())
                tabelas << q.value(0).toString();
        bool alguma = false;
        for (const QString &t : SyncLocal::tabelasSincronizadas())
            alguma = alguma || tabelas.contains(t);
        if (!alguma)
            return falhar(QStringLiteral("A foto do banco recebida não tem as tabelas do tarvelo."));
    }

    QString falha;
    {
        Transacao t;
        if (!t.ok())
            return falhar(t.erro());
        const SyncLocal::Captura capturava = SyncLocal::captura();
        // Com a captura ligada, a troca inteira das tabelas viraria mudanças daqui para a rede
        QString erroDoEstado;
        if (!SyncLocal::ligarCaptura(false, &erroDoEstado))
            return falhar(QStringLiteral("Não consegui desligar a captura das mudanças para carregar a foto: ") + erroDoEstado);
        {
            // A cópia não entra no registro de atividades; a pausa acaba antes do commit
            Atividades::Pausa pausa;
            const QStringList doCadastro = SyncLocal::colunasDoMeuCadastro();
            for (const QString &tabela : SyncLocal::tabelasSincronizadas()) {
                const QStringList daFoto = colunas(QStringLiteral("foto"), tabela);
                const QStringList daqui = colunas(QStringLiteral("main"), tabela);
                if (daFoto.isEmpty() || daqui.isEmpty())
                    continue;
                QStringList comuns;
                for (const QString &c : daqui)
                    if (daFoto.contains(c))
                        comuns << c;
                QSqlQuery q;
                if (tabela == QLatin1String("meu_cadastro")) {
                    // Fica a linha daqui (token, conta, chave); só os dados da imobiliária vêm da foto
                    QStringList sets;
                    for (const QString &c : doCadastro)
                        if (comuns.contains(c))
                            sets << QStringLiteral("%1 = (SELECT %1 FROM foto.meu_cadastro ORDER BY id LIMIT 1)").arg(aspas(c));
                    if (sets.isEmpty())
                        continue;
                    if (!q.exec(QStringLiteral("UPDATE main.meu_cadastro SET ") + sets.join(QStringLiteral(", "))
                                + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM foto.meu_cadastro)")))
                        falha = ErroDoBanco::texto(q.lastError());
                    continue;
                }
                QStringList nomes;
                for (const QString &c : comuns)
                    nomes << aspas(c);
                const QString lista = nomes.join(QStringLiteral(", "));
                if (!q.exec(QStringLiteral("DELETE FROM main.") + tabela)
                    || !q.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM foto.%1").arg(tabela, lista))) {
                    falha = tabela + QStringLiteral(": ") + ErroDoBanco::texto(q.lastError());
                    break;
                }
            }
            QSqlQuery q;
            // Os restantes e os recebimentos que a rede deixou de fora até a foto: um lote depois dela que saia
            // de um deles também fica de fora aqui (a foto de uma versão antiga não os tem, e os daqui ficam)
            for (const auto &[tabela, lista] : {std::pair{QStringLiteral("sync_lancamentos_descartados"), QStringLiteral("id, seq")},
                                                std::pair{QStringLiteral("sync_recebimentos_descartados"),
                                                          QStringLiteral("id, computador, seq")}}) {
                if (falha.isEmpty() && !colunas(QStringLiteral("foto"), tabela).isEmpty()
                    && (!q.exec(QStringLiteral("DELETE FROM main.") + tabela)
                        || !q.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM foto.%1").arg(tabela, lista))))
                    falha = tabela + QStringLiteral(": ") + ErroDoBanco::texto(q.lastError());
            }
            if (falha.isEmpty()
                && (!q.exec(QStringLiteral("DELETE FROM sync_mudancas")) || !q.exec(QStringLiteral("DELETE FROM sync_lotes_enviados"))))
                falha = ErroDoBanco::texto(q.lastError());
            if (!SyncLocal::usarCaptura(capturava) && falha.isEmpty())
                falha = QStringLiteral("Não consegui religar a captura das mudanças depois da foto.");
        }
        if (falha.isEmpty()) {
            // O número da foto entra junto com os dados: nunca um sem o outro
            if (!SyncLotes::guardarUltimaSeq(ateSeq, &erroDoEstado))
                falha = QStringLiteral("Não consegui gravar o número da foto do banco: ") + erroDoEstado;
            else if (!t.confirmar())
                falha = t.erro();
        }
        if (!falha.isEmpty()) {
            t.desfazer();
        }
    }
    if (!falha.isEmpty())
        return falhar(falha);
    return true;
}
