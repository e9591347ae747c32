#include "comum/datas/OndrelDatas.h"

#include "comum/texto/NomeDoCampo.h"
#include "comum/texto/OndrelTexto.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QValidator>

using OndrelDatas::mascaraDeData;

namespace {

const QString kNomeDaDigitacao = QStringLiteral("digitacaoDeData");

// O padrão dos dígitos de um formato só de números ("dd/MM/yyyy" dá "##/##/####"); vazio quando o formato
// tem o que não se digita em números (o nome do mês, o dia da semana, AM/PM)
QString padraoDoFormato(const QString &formato)
{
    QString padrao;
    for (int i = 0; i < formato.size();) {
        const QChar c = formato.at(i);
        if (c == QLatin1Char('\''))
            return QString();
        if (!c.isLetter()) {
            padrao += c;
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < formato.size() && formato.at(i + n) == c)
            ++n;
        const bool numeros = (n == 2 && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('H') || c == QLatin1Char('m')))
                             || (n == 4 && c == QLatin1Char('y'));
        if (!numeros)
            return QString();
        padrao += QString(n, QLatin1Char('#'));
        i += n;
    }
    return padrao;
}

QString emFrase(const QStringList &partes)
{
    if (partes.size() < 2)
        return partes.join(QString());
    return QStringList(partes.mid(0, partes.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" e ") + partes.constLast();
}

// As partes que o formato pede, como a mensagem as diz ("o dia, o mês e o ano"); sem o ano e os minutos,
// as que decidem se a data existe ("o dia e o mês")
QString partesDoFormato(const QString &formato, bool todas)
{
    QStringList partes;
    if (formato.contains(QLatin1String("dd")))
        partes << QStringLiteral("o dia");
    if (formato.contains(QLatin1String("MM")))
        partes << QStringLiteral("o mês");
    if (todas && formato.contains(QLatin1String("yyyy")))
        partes << QStringLiteral("o ano");
    if (formato.contains(QLatin1String("HH")))
        partes << QStringLiteral("a hora");
    if (todas && formato.contains(QLatin1String("mm")))
        partes << QStringLiteral("os minutos");
    return emFrase(partes);
}

// Os algarismos do que foi digitado, os de outras escritas (o teclado de largura cheia, o arábico) vertidos em
// 0-9: a data digitada assim vale como a digitada em 0-9 (o de OndrelDigitos os descarta, como pede um documento)
QString soDigitos(const QString &texto)
{
    QString r;
    for (const QChar c : texto)
        if (c.isDigit())
            r += QChar(u'0' + c.digitValue());
    return r;
}

// A digitação de um editor de data (ou de data e hora) do QDateTimeEdit: o que o usuário digita é escrito
// no campo com os sinais da linha bloqueados, para o editor não ler a data pela metade nem "consertar"
// 31/02 para 28/02; só a data completa e que existe vai ao editor (setDateTime). Enquanto o texto não é a
// data do editor, o que o editor faria com ele ao ganhar ou perder o foco (reescrevê-lo com a data de
// antes) é desfeito, e o mouse não tira o cursor do fim.
class DigitacaoDeData final : public QObject
{
public:
    explicit DigitacaoDeData(QDateTimeEdit *editor)
        : QObject(editor), m_editor(editor),
          m_linha(editor->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)), m_objetoEditor(editor),
          m_objetoLinha(m_linha)
    {
        setObjectName(kNomeDaDigitacao);
        editor->installEventFilter(this);
        if (m_linha)
            m_linha->installEventFilter(this);
    }

    // Sai do editor antes que ele se desfaça: os eventos da destruição (o foco que sai, a linha que some)
    // não chegam mais aqui
    void desligar()
    {
        m_objetoEditor->removeEventFilter(this);
        if (m_objetoLinha)
            m_objetoLinha->removeEventFilter(this);
        m_desligada = true;
    }

    static DigitacaoDeData *de(const QDateTimeEdit *editor)
    {
        return editor ? static_cast<DigitacaoDeData *>(editor->findChild<QObject *>(kNomeDaDigitacao, Qt::FindDirectChildrenOnly))
                      : nullptr;
    }

    bool ativa() const { return m_linha && !padrao().isEmpty(); }

    void ouvir(QObject *contexto, std::function<void()> funcao) { m_ouvintes.append({QPointer<QObject>(contexto), std::move(funcao)}); }

    // O texto da linha não é o da data do editor: foi digitado e ainda não virou data
    bool digitando() const { return ativa() && m_linha->text() != textoDoValor(); }

    QString problema() const
    {
        if (!digitando())
            return QString();
        const QString formato = m_editor->displayFormat();
        const QString texto = m_linha->text();
        const int faltam = int(padrao().count(QLatin1Char('#'))) - int(soDigitos(texto).size());
        const QString exemplo = QDateTime(QDate(2026, 12, 20), QTime(14, 30)).toString(formato);
        QString frase;
        if (soDigitos(texto).isEmpty()) {
            frase = QStringLiteral("a data está em branco. Digite %1 (ex.: %2).").arg(partesDoFormato(formato, true), exemplo);
        } else if (faltam > 0) {
            frase = QStringLiteral("a data \"%1\" está pela metade. Digite %2 (ex.: %3).")
                        .arg(texto, partesDoFormato(formato, true), exemplo);
        } else {
            const QDateTime lida = lerTexto();
            if (!lida.isValid())
                frase = QStringLiteral("a data %1 não existe. Confira %2.").arg(texto, partesDoFormato(formato, false));
            else if (soData() ? lida.date() > m_editor->maximumDate() : lida > m_editor->maximumDateTime())
                frase = QStringLiteral("a data %1 passa de %2, a última que este campo aceita.")
                            .arg(texto, m_editor->maximumDateTime().toString(formato));
            else
                frase = QStringLiteral("a data %1 vem antes de %2, a primeira que este campo aceita.")
                            .arg(texto, primeiraAceita().toString(formato));
        }
        const QString nome = OndrelTexto::nomeDoCampo(m_editor);
        if (nome.isEmpty())
            return frase.at(0).toUpper() + frase.mid(1);
        return nome + QStringLiteral(": ") + frase;
    }

    // Diz o problema ao usuário e volta ao campo, com o texto selecionado para digitar por cima
    void avisar()
    {
        const QString texto = problema();
        if (texto.isEmpty())
            return;
        mostrarAba();
        OndrelTexto::avisar(m_editor->window(), QStringLiteral("Data"), texto);
        m_editor->setFocus(Qt::OtherFocusReason);
        selecionarTudo();
    }

    bool eventFilter(QObject *alvo, QEvent *e) override
    {
        // O editor já no meio da destruição (a parte de QDateTimeEdit se foi, o QWidget ainda manda os seus
        // eventos): nada dele pode ser lido
        if (m_desligada)
            return false;
        if (!qobject_cast<QDateTimeEdit *>(m_objetoEditor)) {
            desligar();
            return false;
        }
        if (!ativa())
            return false;
        if (alvo == m_objetoLinha) {
            switch (e->type()) {
            case QEvent::MouseButtonPress:
                // Enquanto se digita, o cursor fica no fim; o clique seleciona o que foi digitado, para
                // digitar por cima
                if (!digitando())
                    return false;
                selecionarTudo();
                m_seguindo = false;
                return true;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return digitando();
            case QEvent::ContextMenu:
                menu(static_cast<QContextMenuEvent *>(e)->globalPos());
                return true;
            default:
                return false;
            }
        }
        if (alvo != m_objetoEditor)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return tecla(static_cast<QKeyEvent *>(e));
        case QEvent::ContextMenu:
            menu(static_cast<QContextMenuEvent *>(e)->globalPos());
            return true;
        case QEvent::FocusIn: {
            const auto razao = static_cast<QFocusEvent *>(e)->reason();
            const bool tinha = digitando();
            m_seguindo = false;
            if (!preservar(e, tinha))
                static_cast<QObject *>(m_editor)->event(e);
            // Entrar pelo teclado seleciona tudo: o que se digitar troca a data inteira
            if (tinha || razao == Qt::TabFocusReason || razao == Qt::BacktabFocusReason || razao == Qt::ShortcutFocusReason)
                selecionarTudo();
            return true;
        }
        case QEvent::FocusOut:
            m_seguindo = false;
            return preservar(e, digitando());
        case QEvent::Show:
        case QEvent::LocaleChange:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            return preservar(e, digitando());
        default:
            return false;
        }
    }

private:
    QString padrao() const { return padraoDoFormato(m_editor->displayFormat()); }

    bool podeFicarVazio() const { return !m_editor->specialValueText().isEmpty(); }

    // O texto que o editor mostra para a sua data (o especial quando está na mínima)
    QString textoDoValor() const
    {
        if (podeFicarVazio() && m_editor->dateTime() <= m_editor->minimumDateTime())
            return m_editor->specialValueText();
        return m_editor->locale().toString(m_editor->dateTime(), m_editor->displayFormat());
    }

    bool soData() const { return !(m_editor->displayedSections() & QDateTimeEdit::TimeSections_Mask); }

    // O texto lido no formato do editor; sem hora no formato, o começo do dia (que existe mesmo no dia em
    // que o horário de verão pulava a meia-noite)
    QDateTime lerTexto() const
    {
        if (!soData())
            return QDateTime::fromString(m_linha->text(), m_editor->displayFormat());
        const QDate dia = QDate::fromString(m_linha->text(), m_editor->displayFormat());
        return dia.isValid() ? dia.startOfDay() : QDateTime();
    }

    // Num campo que pode ficar vazio a mínima é o "sem data": a primeira data é o dia seguinte
    QDateTime primeiraAceita() const
    {
        return podeFicarVazio() ? m_editor->minimumDateTime().addDays(1) : m_editor->minimumDateTime();
    }

    bool valeNoCampo(const QDateTime &d) const
    {
        if (!d.isValid())
            return false;
        if (soData())
            return d.date() >= primeiraAceita().date() && d.date() <= m_editor->maximumDate();
        return d >= primeiraAceita() && d <= m_editor->maximumDateTime();
    }

    // O campo numa aba que não está à vista: a aba vem à frente, para o usuário ver o que corrigir
    void mostrarAba()
    {
        QWidget *filho = m_editor;
        for (QWidget *p = m_editor->parentWidget(); p; filho = p, p = p->parentWidget()) {
            auto *pilha = qobject_cast<QStackedWidget *>(p);
            if (pilha && qobject_cast<QTabWidget *>(pilha->parentWidget()))
                qobject_cast<QTabWidget *>(pilha->parentWidget())->setCurrentWidget(filho);
        }
    }

    void escrever(const QString &texto)
    {
        const bool mudou = m_linha->text() != texto;
        {
            // Sem o validador do editor no caminho: ele "consertaria" 31/02/2027 para 28/02/2027
            const QSignalBlocker bloqueio(m_linha);
            const QValidator *validador = m_linha->validator();
            m_linha->setValidator(nullptr);
            m_linha->setText(texto);
            m_linha->setCursorPosition(int(texto.size()));
            m_linha->setValidator(validador);
        }
        m_escrito = texto;
        if (mudou)
            avisarOuvintes();
    }

    void avisarOuvintes()
    {
        // Uma cópia: quem ouve pode fechar a janela (e o editor com ela)
        const auto ouvintes = m_ouvintes;
        for (const auto &o : ouvintes)
            if (o.first && o.second)
                o.second();
    }

    void selecionarTudo()
    {
        const QSignalBlocker bloqueio(m_linha);
        m_linha->selectAll();
    }

    bool tudoSelecionado() const { return m_linha->hasSelectedText() && m_linha->selectedText() == m_linha->text(); }

    // Seguindo a digitação: os próximos dígitos entram depois dos já digitados. Fora dela (ao chegar no
    // campo, depois de Esc ou de a data mudar por outro caminho), o primeiro dígito começa uma data nova
    bool seguindo() const { return m_seguindo && m_linha->text() == m_escrito; }

    // O editor trata o evento como sempre, mas o texto digitado que ele trocaria pela data de antes volta
    bool preservar(QEvent *e, bool digitado)
    {
        if (!digitado)
            return false;
        const QString texto = m_linha->text();
        {
            // Os sinais da linha bloqueados: o conserto da linha ao perder o foco (31/02 para 28/02) não
            // chega ao editor como uma data digitada
            const QSignalBlocker bloqueio(m_linha);
            static_cast<QObject *>(m_editor)->event(e);
        }
        escrever(texto);
        return true;
    }

    void aplicar(QString digitos)
    {
        const QString p = padrao();
        digitos = digitos.left(p.count(QLatin1Char('#')));
        escrever(mascaraDeData(digitos, p));
        m_seguindo = true;
        if (digitos.isEmpty() && podeFicarVazio()) {
            gravar(m_editor->minimumDateTime());
        } else if (digitos.size() == p.count(QLatin1Char('#'))) {
            const QDateTime d = lerTexto();
            if (valeNoCampo(d))
                gravar(d);
        }
    }

    void gravar(const QDateTime &d)
    {
        if (soData())
            m_editor->setDate(d.date());
        else
            m_editor->setDateTime(d);
        escrever(textoDoValor());
    }

    void inserir(const QString &entrada)
    {
        // Só os dígitos contam; uma letra ou uma barra sozinhas não mudam nada
        const QString novos = soDigitos(entrada);
        if (novos.isEmpty())
            return;
        const QString antes = seguindo() && !tudoSelecionado() ? soDigitos(m_linha->text()) : QString();
        aplicar(antes + novos);
    }

    void apagar(bool paraTras)
    {
        if (tudoSelecionado()) {
            aplicar(QString());
            return;
        }
        // O cursor fica no fim: o Delete não tem o que apagar, o Backspace tira o último dígito
        QString digitos = soDigitos(m_linha->text());
        if (!paraTras || digitos.isEmpty())
            return;
        digitos.chop(1);
        aplicar(digitos);
    }

    bool tecla(QKeyEvent *e)
    {
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            // Tab e Shift+Tab saem do campo, como de qualquer outro (o QDateTimeEdit andaria do dia ao mês e
            // ao ano, e "consertaria" 31/02 para 28/02 no caminho); Ctrl+Tab troca a aba. O evento recusado
            // aqui segue para quem contém o campo, que passa o foco adiante. O que foi digitado fica como
            // está: a saída do foco o preserva e a gravação o confere
            e->ignore();
            return true;
        }
        if (!m_editor->isEnabled() || m_editor->isReadOnly())
            return false;
        if (e == QKeySequence::SelectAll) {
            selecionarTudo();
            return true;
        }
        if (e == QKeySequence::Paste) {
            inserir(QApplication::clipboard()->text());
            return true;
        }
        if (e == QKeySequence::Cut) {
            if (m_linha->hasSelectedText()) {
                QApplication::clipboard()->setText(m_linha->selectedText());
                apagar(true);
            }
            return true;
        }
        const Qt::KeyboardModifiers outros = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        switch (e->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            if (outros != Qt::NoModifier)
                return false;
            apagar(e->key() == Qt::Key_Backspace);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!digitando())
                return false;
            avisar();
            return true;
        case Qt::Key_Escape:
            if (!digitando())
                return false;
            escrever(textoDoValor());
            m_seguindo = false;
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // As setas mudam a data do editor: o que foi digitado sai de cena
            if (digitando())
                escrever(textoDoValor());
            m_seguindo = false;
            return false;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return digitando();
        default:
            break;
        }
        const QString texto = e->text();
        if (texto.isEmpty() || outros != Qt::NoModifier || !texto.at(0).isPrint())
            return false;
        inserir(texto);
        return true;
    }

    void menu(const QPoint &onde)
    {
        QMenu menu;
        QAction *copiar = menu.addAction(QStringLiteral("Copiar"));
        copiar->setEnabled(m_linha->hasSelectedText());
        QAction *colar = menu.addAction(QStringLiteral("Colar"));
        colar->setEnabled(m_editor->isEnabled() && !m_editor->isReadOnly() && !QApplication::clipboard()->text().isEmpty());
        QAction *tudo = menu.addAction(QStringLiteral("Selecionar tudo"));
        QAction *escolhida = menu.exec(onde);
        if (escolhida == copiar)
            m_linha->copy();
        else if (escolhida == colar)
            inserir(QApplication::clipboard()->text());
        else if (escolhida == tudo)
            selecionarTudo();
    }

    QDateTimeEdit *m_editor;
    QLineEdit *m_linha;
    // Os mesmos, como QObject desde o começo: comparados com o alvo de um evento sem converter um ponteiro
    // de um objeto que pode estar no meio da destruição
    QObject *const m_objetoEditor;
    QObject *const m_objetoLinha;
    bool m_desligada = false;
    QString m_escrito;
    bool m_seguindo = false;
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_ouvintes;
};

} // namespace

QString OndrelDatas::noPadrao(const QString &digitos, const QString &padrao)
{
    QString r;
    int i = 0;
    for (const QChar c : padrao) {
        if (i >= digitos.size())
            break;
        if (c == QLatin1Char('#'))
            r.append(digitos.at(i++));
        else
            r.append(c);
    }
    return r;
}

QString OndrelDatas::mascaraDeData(const QString &digitos, const QString &padrao)
{
    QString r = noPadrao(digitos, padrao);
    if (digitos.isEmpty())
        return r;
    for (int i = r.size(); i < padrao.size() && padrao.at(i) != QLatin1Char('#'); ++i)
        r.append(padrao.at(i));
    return r;
}

void OndrelDatas::digitarComoData(QDateTimeEdit *editor)
{
    if (editor && !DigitacaoDeData::de(editor))
        new DigitacaoDeData(editor);
}

void OndrelDatas::pararDeDigitar(QDateTimeEdit *editor)
{
    if (DigitacaoDeData *d = DigitacaoDeData::de(editor)) {
        d->desligar();
        delete d;
    }
}

QString OndrelDatas::problemaDe(const QDateTimeEdit *editor)
{
    const DigitacaoDeData *d = DigitacaoDeData::de(editor);
    return d ? d->problema() : QString();
}

void OndrelDatas::aoDigitar(QDateTimeEdit *editor, QObject *contexto, std::function<void()> funcao)
{
    if (DigitacaoDeData *d = DigitacaoDeData::de(editor))
        d->ouvir(contexto, std::move(funcao));
}

namespace {

// Escondido de propósito (ele ou um dos seus): o formulário não o lê. A página de outra aba não conta
bool escondido(const QWidget *w, const QWidget *raiz)
{
    for (; w && w != raiz; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
            return true;
    return false;
}

} // namespace

bool OndrelDatas::conferirDatas(QWidget *raiz)
{
    for (QDateTimeEdit *editor : raiz->findChildren<QDateTimeEdit *>()) {
        DigitacaoDeData *d = DigitacaoDeData::de(editor);
        if (!d || !editor->isEnabled() || escondido(editor, raiz) || !d->digitando())
            continue;
        d->avisar();
        return false;
    }
    return true;
}

