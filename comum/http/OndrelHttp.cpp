/*
 * Reads the body of a Qt network reply while it arrives and decides at the end whether it can be
 * used. acompanhar hangs a Leitura on the reply right after the request; every readyRead then
 * passes bytes through ler, absorver, zlib when the body is compressed, and entregar, which stores
 * them in memory or in the destination device. inteira, called once the reply has finished, picks
 * up that same Leitura, drains what is left and checks transport, end of the compressed stream and
 * declared length. The first failure met while reading sticks in m_falha and becomes the reason
 * handed to the caller.
 */
#include "comum/http/OndrelHttp.h"

#include <QIODevice>
#include <QLocale>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <zlib.h>

namespace OndrelHttp {

namespace {

const char *const kNomeDaLeitura = "ondrel_http_leitura";
// A explicação de um erro do servidor, quando o corpo bom iria para um arquivo: texto curto, nunca o tamanho
// de um arquivo
constexpr qint64 kExplicacaoMaxima = 1024 * 1024;
// Size of the stack buffer that inflar fills per inflate call, so also the most decompressed data
// that can exist past the limit before entregar refuses it.
constexpr int kPedacoDescomprimido = 64 * 1024;

const QLocale &br()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// Os erros que o Qt tira do próprio status HTTP (o servidor respondeu, e o corpo é a resposta dele);
// os outros são da conexão: o que chegou até ali é só um pedaço
bool erroDoStatus(QNetworkReply::NetworkError erro)
{
    // Relies on the numeric order of Qt's enum: ContentNotFoundError (404) and InternalServerError
    // (500) fall inside the ranges, while RemoteHostClosedError and TimeoutError fall outside.
    const int e = int(erro);
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
           || erro == QNetworkReply::ProtocolInvalidOperationError
           || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// O corpo de uma resposta lido enquanto chega: conta o que veio, descomprime o que o servidor comprimiu por
// conta própria e para (derrubando a resposta) no que passa do limite
class Leitura final : public QObject
{
public:
    Leitura(QNetworkReply *resposta, qint64 limite, QIODevice *destino, QObject *pai)
        : QObject(pai)
        , m_resposta(resposta)
        , m_limite(limite)
        , m_destino(destino)
    {
        setObjectName(QLatin1String(kNomeDaLeitura));
    }
    ~Leitura() override
    {
        // inflateEnd may only follow a successful inflateInit2, and a reply without compression
        // never gets that far.
        if (m_zAberto)
            inflateEnd(&m_z);
    }
    Leitura(const Leitura &) = delete;
    Leitura &operator=(const Leitura &) = delete;

    void ler()
    {
        // Uma resposta abortada (prazo esgotado) já vem fechada
        if (m_falha.isEmpty() && !m_concluida && m_resposta->isOpen())
            absorver(m_resposta->readAll());
    }

    bool concluir(QByteArray *corpo, QString *motivo)
    {
        // The verdict is worked out once and kept, so later calls return the same answer. ler has
        // to run before m_concluida is set, since it does nothing afterwards; once set, the flag
        // also keeps derrubar from scheduling an abort.
        if (!m_concluida) {
            ler();
            m_concluida = true;
            m_inteira = fechar(&m_motivo);
            if (!m_inteira)
                m_corpo.clear();
        }
        if (motivo)
            *motivo = m_motivo;
        if (corpo)
            *corpo = m_inteira ? m_corpo : QByteArray();
        return m_inteira;
    }

private:
    enum class Compressao { Nenhuma, Gzip, Deflate };

    void comecar()
    {
        // Runs once, on the first piece or from fechar when the body was empty. It cannot be done
        // in the constructor, because the status and headers have not arrived yet.
        if (m_comecou)
            return;
        m_comecou = true;
        const int status = m_resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_paraDestino = m_destino && status >= 200 && status < 300;
        // With a destination and a status outside 2xx, a limit of 40 MB drops to 1 MB, a limit of
        // 0 (none) becomes 1 MB, and a limit of 1000 bytes stays as it is.
        if (m_destino && !m_paraDestino)
            m_limite = m_limite > 0 ? qMin(m_limite, kExplicacaoMaxima) : kExplicacaoMaxima;
        bool ok = false;
        const qint64 declarado = m_resposta->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        // Refuses on the declared size before storing a single byte. A missing or unreadable
        // header leaves ok false, and then only the running counts enforce the limit.
        if (ok && m_limite > 0 && declarado > m_limite) {
            derrubar(textoDeGrandeDemais(m_limite));
            return;
        }
        QList<QByteArray> partes;
        for (const QByteArray &p : m_resposta->rawHeader("Content-Encoding").split(',')) {
            const QByteArray nome = p.trimmed().toLower();
            // "gzip, identity" leaves just gzip and is read; "gzip, deflate" leaves two stacked
            // encodings and is refused below.
            if (!nome.isEmpty() && nome != "identity")
                partes << nome;
        }
        if (partes.isEmpty())
            return;
        const QString nomes = QString::fromLatin1(partes.join(", "));
        // Sem o pedido explícito, quem descomprimiu foi o Qt: o que saiu de um corpo cortado não se distingue
        // do corpo inteiro
        if (m_resposta->request().rawHeader("Accept-Encoding").isEmpty()) {
            derrubar(QStringLiteral("a resposta veio comprimida (%1) sem que desse para conferir se chegou inteira").arg(nomes));
            return;
        }
        if (partes.size() == 1 && (partes.first() == "gzip" || partes.first() == "x-gzip"))
            m_compressao = Compressao::Gzip;
        else if (partes.size() == 1 && partes.first() == "deflate")
            m_compressao = Compressao::Deflate;
        else
            derrubar(QStringLiteral("a resposta veio comprimida em %1, que este programa não lê").arg(nomes));
    }

    void derrubar(const QString &motivo)
    {
        // Only the first reason counts. Once m_falha is set, ler, absorver and the loop in inflar
        // all stop, so nothing is added to the body cleared here.
        if (!m_falha.isEmpty())
            return;
        m_falha = motivo;
        m_corpo.clear();
        // Fora deste sinal: o abort termina a resposta na hora, e quem a acompanha ainda está dentro dele
        if (!m_concluida)
            QMetaObject::invokeMethod(m_resposta, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    void absorver(const QByteArray &pedaco)
    {
        comecar();
        if (!m_falha.isEmpty() || pedaco.isEmpty())
            return;
        // Counts bytes as they came over the network, before decompression: that is what
        // Content-Length declares and what fechar compares.
        m_brutos += pedaco.size();
        if (m_limite > 0 && m_brutos > m_limite) {
            derrubar(textoDeGrandeDemais(m_limite));
            return;
        }
        if (m_compressao == Compressao::Nenhuma)
            entregar(pedaco.constData(), pedaco.size());
        else
            inflar(pedaco);
    }

    bool abrirDescompressao()
    {
        // deflate: o fluxo zlib do padrão, ou o deflate cru que muitos servidores mandam no lugar dele
        int janela = 15 + 16;
        if (m_compressao == Compressao::Deflate) {
            const auto b0 = uchar(m_pendente.at(0));
            const auto b1 = uchar(m_pendente.at(1));
            // A zlib header has 8 in the low four bits of its first byte and, read as a 16-bit
            // number, is a multiple of 31. For 0x78 0x9C, 0x789C = 30876 = 31 × 996, so the window
            // is 15; otherwise -15 asks zlib for raw deflate. The 31 used for gzip (15 + 16) makes
            // zlib expect the gzip header.
            janela = ((b0 & 0x0F) == 8 && ((b0 << 8) | b1) % 31 == 0) ? 15 : -15;
        }
        m_z = z_stream();
        if (inflateInit2(&m_z, janela) != Z_OK) {
            derrubar(QStringLiteral("não deu para descomprimir a resposta"));
            return false;
        }
        m_zAberto = true;
        return true;
    }

    void inflar(const QByteArray &pedaco)
    {
        m_pendente += pedaco;
        if (!m_zAberto) {
            // Telling zlib from raw deflate takes two bytes, so a first piece of one byte waits in
            // m_pendente for the next.
            if (m_pendente.size() < 2 || !abrirDescompressao())
                return;
        }
        // Takes the bytes and leaves m_pendente empty for the next piece. entrada must outlive the
        // loop, because zlib reads straight from its memory.
        const QByteArray entrada = std::exchange(m_pendente, QByteArray());
        if (m_fimDoFluxo) {
            // Outro membro depois do fim: o gzip admite vários em sequência; no deflate é lixo
            if (m_compressao != Compressao::Gzip) {
                derrubar(QStringLiteral("a resposta comprimida tem dados depois do fim"));
                return;
            }
            inflateReset(&m_z);
            m_fimDoFluxo = false;
        }
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada.constData()));
        m_z.avail_in = uInt(entrada.size());
        char saida[kPedacoDescomprimido];
        // Each turn produces at most one buffer of output. entregar may set m_falha in the middle,
        // and then the rest of the input is dropped.
        while (m_falha.isEmpty()) {
            m_z.next_out = reinterpret_cast<Bytef *>(saida);
            m_z.avail_out = uInt(sizeof saida);
            const int r = inflate(&m_z, Z_NO_FLUSH);
            const qint64 produzidos = qint64(sizeof saida) - m_z.avail_out;
            if (produzidos > 0)
                entregar(saida, produzidos);
            if (r == Z_STREAM_END) {
                m_fimDoFluxo = true;
                if (m_z.avail_in == 0)
                    return;
                if (m_compressao != Compressao::Gzip) {
                    derrubar(QStringLiteral("a resposta comprimida tem dados depois do fim"));
                    return;
                }
                // inflateReset keeps the window setting and the unread input, so the next gzip
                // member continues from the current position. Clearing m_fimDoFluxo makes a cut
                // second member count as incomplete.
                inflateReset(&m_z);
                m_fimDoFluxo = false;
                continue;
            }
            // Input used up with room left in the buffer means more data is needed. If the buffer
            // filled exactly, another turn runs to fetch output zlib still holds; when there is
            // none, it answers Z_BUF_ERROR, which is not damage here.
            if (r == Z_BUF_ERROR || (r == Z_OK && m_z.avail_in == 0 && m_z.avail_out > 0))
                return; // espera o resto
            if (r != Z_OK) {
                derrubar(QStringLiteral("a resposta comprimida está danificada"));
                return;
            }
        }
    }

    void entregar(const char *dados, qint64 n)
    {
        // Checked before storing, so neither m_corpo nor the destination ever receives bytes
        // beyond the limit, even when a small compressed body expands enormously.
        m_saida += n;
        if (m_limite > 0 && m_saida > m_limite) {
            derrubar(textoDeGrandeDemais(m_limite));
            return;
        }
        if (!m_paraDestino) {
            m_corpo.append(dados, n);
            return;
        }
        // A short write counts as failure. Bytes written earlier stay in the destination, so the
        // caller must discard them when inteira returns false.
        if (m_destino->write(dados, n) != n)
            derrubar(QStringLiteral("não consegui gravar o que chegava (%1)").arg(m_destino->errorString()));
    }

    bool fechar(QString *motivo)
    {
        comecar();
        // Tested before the transport error: derrubar aborts the reply, and Qt's cancellation
        // message would otherwise hide the real reason.
        if (!m_falha.isEmpty()) {
            *motivo = m_falha;
            return false;
        }
        if (erroDeTransporte(m_resposta)) {
            *motivo = m_resposta->errorString();
            return false;
        }
        const int status = m_resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // 204 e 304 não trazem corpo nenhum; o tamanho de um HEAD é o do corpo que o GET traria
        if (status == 204 || status == 304 || m_resposta->operation() == QNetworkAccessManager::HeadOperation)
            return true;
        // A compressed stream carries its own end mark, so a cut is noticed even when no
        // Content-Length was sent.
        if (m_compressao != Compressao::Nenhuma && !m_fimDoFluxo) {
            *motivo = QStringLiteral("a resposta comprimida chegou incompleta");
            return false;
        }
        bool ok = false;
        const qint64 declarado = m_resposta->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (ok && declarado >= 0 && declarado != m_brutos) {
            *motivo = textoDeIncompleta(m_brutos, declarado);
            return false;
        }
        return true;
    }

    QNetworkReply *m_resposta;
    // 0 means no limit; comecar may lower it for an error body.
    qint64 m_limite;
    QIODevice *m_destino;
    bool m_comecou = false;
    bool m_paraDestino = false;
    bool m_concluida = false;
    bool m_inteira = false;
    QString m_motivo;
    QString m_falha;
    Compressao m_compressao = Compressao::Nenhuma;
    z_stream m_z{};
    bool m_zAberto = false;
    bool m_fimDoFluxo = false;
    QByteArray m_pendente;
    qint64 m_brutos = 0;
    qint64 m_saida = 0;
    QByteArray m_corpo;
};

Leitura *leituraDe(QNetworkReply *resposta)
{
    // Leitura has no Q_OBJECT, so qobject_cast is not available; the cast rests on no other child
    // of the reply using this object name.
    return static_cast<Leitura *>(resposta->findChild<QObject *>(QLatin1String(kNomeDaLeitura), Qt::FindDirectChildrenOnly));
}

} // namespace

void pedirSemCompressao(QNetworkRequest &pedido) { pedido.setRawHeader("Accept-Encoding", "identity"); }

void acompanhar(QNetworkReply *resposta, qint64 limite, QIODevice *destino)
{
    // A second call is ignored and the first limit and destination stay: two readers on one reply
    // would split its bytes between them.
    if (!resposta || leituraDe(resposta))
        return;
    // The reply is the parent, so the reader lives exactly as long as inteira can still need it
    // and is freed with the reply.
    auto *leitura = new Leitura(resposta, limite, destino, resposta);
    QObject::connect(resposta, &QNetworkReply::readyRead, leitura, [leitura]() { leitura->ler(); });
}

bool erroDeTransporte(QNetworkReply *resposta)
{
    if (!resposta)
        return true;
    const QNetworkReply::NetworkError erro = resposta->error();
    const bool temStatus = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A 404 with its status is an answer, so false. A connection dropped after a 200 header has a
    // status too, but its error is not one derived from the status, so true.
    return erro != QNetworkReply::NoError && !(temStatus && erroDoStatus(erro));
}

QString textoDeIncompleta(qint64 chegou, qint64 declarado)
{
    return QStringLiteral("a resposta chegou incompleta (%1 de %2 bytes)").arg(br().toString(chegou), br().toString(declarado));
}

QString tamanhoLegivel(qint64 bytes)
{
    const struct
    {
        qint64 unidade;
        const char *nome;
    } unidades[] = {{qint64(1) << 30, "GB"}, {qint64(1) << 20, "MB"}, {qint64(1) << 10, "KB"}};
    for (const auto &u : unidades) {
        if (bytes >= u.unidade) {
            const double n = double(bytes) / double(u.unidade);
            // One decimal only below 100 and when not whole: 1536 bytes give "1,5 KB", 2048 give
            // "2 KB".
            const int casas = n == double(qint64(n)) || n >= 100 ? 0 : 1;
            return br().toString(n, 'f', casas) + QLatin1Char(' ') + QLatin1String(u.nome);
        }
    }
    return br().toString(bytes) + QStringLiteral(" bytes");
}

// Both the start of the message and the mark by which grandeDemais recognises it, so a reason must
// be passed on without anything put in front.
const char *const kGrandeDemais = "a resposta do servidor passou de ";

QString textoDeGrandeDemais(qint64 limite)
{
    return QLatin1String(kGrandeDemais) + QStringLiteral("%1, o máximo para o que ela traz, e foi recusada").arg(tamanhoLegivel(limite));
}

bool grandeDemais(const QString &motivo) { return motivo.startsWith(QLatin1String(kGrandeDemais)); }

QString recusaPorTamanho(const QString &motivo)
{
    if (!grandeDemais(motivo))
        return QString();
    return motivo.left(1).toUpper() + motivo.mid(1) + QStringLiteral(": nada dela foi usado.");
}

bool inteira(QNetworkReply *resposta, QByteArray *corpo, QString *motivo)
{
    if (corpo)
        corpo->clear();
    if (!resposta) {
        if (motivo)
            *motivo = QStringLiteral("sem resposta");
        return false;
    }
    if (Leitura *leitura = leituraDe(resposta))
        return leitura->concluir(corpo, motivo);
    // Quem não acompanhou o corpo desde o pedido: lido agora, de uma vez, sem limite
    Leitura avulsa(resposta, 0, nullptr, nullptr);
    // Reading drains the reply and avulsa dies here, so without acompanhar the body can be
    // obtained only once.
    return avulsa.concluir(corpo, motivo);
}

} // namespace OndrelHttp
