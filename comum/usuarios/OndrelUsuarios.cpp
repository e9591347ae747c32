/*
 * Hashes and checks passwords with libsodium, turns permission maps into JSON text and back, and
 * keeps chosen buttons hidden. The string the hashing returns is what the check takes. Reading
 * JSON is tolerant: unexpected input gives an empty map or level 0. An event filter hides the
 * chosen buttons again when the screen shows them.
 */
#include "comum/usuarios/OndrelUsuarios.h"

#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <sodium.h>

#include <cmath>
#include <limits>

namespace OndrelUsuarios {

namespace {

// Esconde de novo, na volta do laço de eventos, um botão que a tela mostrou outra vez.
class Trava : public QObject
{
public:
    using QObject::QObject;
    ~Trava() override = default;

    bool eventFilter(QObject *observado, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show || evento->type() == QEvent::ShowToParent) {
            // The hide waits for the event loop because the show is still under way here; w as the
            // context cancels it if the button is destroyed first.
            if (auto *w = qobject_cast<QWidget *>(observado))
                QTimer::singleShot(0, w, [w]() { w->hide(); });
        }
        return false;
    }
};

constexpr unsigned long long kOperacoes = 2;
constexpr size_t kMemoria = 67108864;

} // namespace

QString textoDoNivel(int nivel)
{
    switch (nivel) {
    case 0:
        return QStringLiteral("Sem acesso");
    case 1:
        return QStringLiteral("Só ver");
    case 2:
        return QStringLiteral("Alterar");
    default:
        return QStringLiteral("Alterar e excluir");
    }
}

QString hashDaSenha(const QString &senha, QString *erro)
{
    if (sodium_init() < 0) {
        if (erro)
            *erro = QStringLiteral("Não consegui preparar a criptografia.");
        return QString();
    }
    QByteArray bytes = senha.toUtf8();
    char saida[crypto_pwhash_STRBYTES];
    const int r = crypto_pwhash_str(saida, bytes.constData(), static_cast<unsigned long long>(bytes.size()), kOperacoes,
                                    kMemoria);
    // Wipes this UTF-8 copy before either return; senha belongs to the caller and keeps its
    // content.
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (r != 0) {
        if (erro)
            *erro = QStringLiteral("Memória insuficiente para gerar o hash da senha.");
        return QString();
    }
    // The string carries its own salt and cost settings, so the check needs nothing else, and
    // hashing the same password twice gives different strings.
    return QString::fromLatin1(saida);
}

bool senhaConfere(const QString &hash, const QString &senha)
{
    if (hash.isEmpty() || sodium_init() < 0)
        return false;
    const QByteArray h = hash.toLatin1();
    QByteArray bytes = senha.toUtf8();
    const bool ok = crypto_pwhash_str_verify(h.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return ok;
}

QMap<QString, int> permissoesDeJson(const QString &texto)
{
    QMap<QString, int> mapa;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8());
    if (!doc.isObject())
        return mapa;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        int nivel = 0;
        const QJsonValue v = it.value();
        if (v.isDouble()) {
            const double d = v.toDouble();
            // The range test comes before the cast, since converting an out-of-range double to int
            // is undefined. A 2 stays 2; 2.5, 1e20 or the text "2" keep their key with level 0.
            if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
                nivel = static_cast<int>(d);
        }
        mapa.insert(it.key(), nivel);
    }
    return mapa;
}

QString jsonDePermissoes(const QMap<QString, int> &permissoes)
{
    QJsonObject obj;
    for (auto it = permissoes.begin(); it != permissoes.end(); ++it)
        obj.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

void esconderBotoes(QWidget *widget, const std::function<bool(QPushButton *)> &escolher)
{
    if (!widget || !escolher)
        return;
    Trava *trava = nullptr;
    const auto botoes = widget->findChildren<QPushButton *>();
    for (QPushButton *b : botoes) {
        if (!escolher(b))
            continue;
        // One filter serves all the chosen buttons and lives as long as widget, its parent.
        // Buttons created after this call are not covered.
        if (!trava)
            trava = new Trava(widget);
        b->hide();
        b->installEventFilter(trava);
    }
}

} // namespace OndrelUsuarios
