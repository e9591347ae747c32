#include "janela/AvisosNaBarra.h"

#include "comuns/Fmt.h"
#include "comuns/TextoPuro.h"

#include <utility>

namespace {
// O resumo na dica fica curto: o texto inteiro é o da caixa
constexpr int kResumo = 160;
} // namespace

AvisosNaBarra::AvisosNaBarra(QWidget *pai)
    : QPushButton(pai)
{
    setObjectName(QStringLiteral("avisosNaBarra"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px 8px; color: "
                                 "palette(window-text); font-weight: 600; }QPushButton:hover { text-decoration: underline; }"));
    // Só o clique do usuário abre: a tecla que ia para a tela não aperta este botão
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &AvisosNaBarra::abrirOPrimeiro);
    hide();
}

void AvisosNaBarra::acrescentar(const QString &titulo, const QString &resumo, std::function<void()> abrir)
{
    m_avisos.append({titulo, resumo.section(QLatin1Char('\n'), 0, 0).left(kResumo), std::move(abrir)});
    mostrar();
}

QStringList AvisosNaBarra::titulos() const
{
    QStringList t;
    for (const Aviso &a : m_avisos)
        t << a.titulo;
    return t;
}

void AvisosNaBarra::abrirOPrimeiro()
{
    if (m_avisos.isEmpty())
        return;
    const Aviso primeiro = m_avisos.takeFirst();
    mostrar();
    if (primeiro.abrir)
        primeiro.abrir();
}

void AvisosNaBarra::mostrar()
{
    if (m_avisos.isEmpty()) {
        hide();
        setText(QString());
        TextoPuro::dica(this, QString());
        return;
    }
    const Aviso &primeiro = m_avisos.first();
    QString texto = QStringLiteral("🔔 ") + primeiro.titulo;
    if (m_avisos.size() > 1)
        texto += QStringLiteral(" (e mais %1)").arg(Fmt::inteiro(m_avisos.size() - 1));
    setText(texto);
    // Os títulos e o resumo são das tarefas (um nome, um texto do servidor): a dica os mostra como texto
    QString dica = primeiro.resumo + QStringLiteral("\n\nClique para ver.");
    if (m_avisos.size() > 1)
        dica += QStringLiteral(" Depois dele: ") + titulos().mid(1).join(QStringLiteral("; ")) + QLatin1Char('.');
    TextoPuro::dica(this, dica);
    show();
}
