/*
 * Builds a form that previews a notice and sends it as a test. The fields come from the product's
 * description and are found again by their key. An edit restarts a timer, and its timeout builds
 * the request and posts it with "simular" set; a change of channel or type asks for the preview at
 * once. Sending builds the request from the widgets again, without "simular". Both replies arrive
 * in callbacks that first check that the dialog still exists, and both set the send button from
 * m_previaOk, the result of a preview.
 */
#include "comum/avisos/TesteAvisoDialog.h"

#include "comum/datas/OndrelDatas.h"
#include "comum/http/OndrelHttp.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTime>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kExemploFora = QStringLiteral("+351 912 345 678");
const QString kExemploEmail = QStringLiteral("voce@exemplo.com.br");

// Takes a copy because QString::remove edits in place. A label such as "Valor:" loses its colon
// before it goes between quotes in an error message.
QString semDoisPontos(QString rotulo)
{
    return rotulo.remove(QLatin1Char(':'));
}

// Um valor da resposta como texto: o "aviso_id" vem como número ou como texto
QString comoTexto(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    // Going through the variant keeps the number's digits. QString::number on a double keeps six
    // by default, and 1234567 would read 1.23457e+06.
    if (v.isDouble())
        return v.toVariant().toString();
    // Null, missing, boolean, array and object values become an empty text, which the send result
    // takes as "no number to show".
    return QString();
}

} // namespace

TesteAvisoDialog::TesteAvisoDialog(const TesteAviso::Produto &produto, const QString &celular, const QString &email,
                                   QWidget *parent)
    : QDialog(parent), m_produto(produto)
{
    setWindowTitle(QStringLiteral("Teste dos avisos"));
    setMinimumWidth(580);

    auto *layout = new QVBoxLayout(this);

    // This name goes into a rich text label, so it is escaped below: a "&" or "<" in it has to
    // appear as typed and not as markup.
    const QString quem = m_produto.quemRecebe.isEmpty() ? QStringLiteral("a pessoa") : m_produto.quemRecebe;
    auto *explicacao = new QLabel(
        QStringLiteral("A <b>prévia</b> mostra a mensagem como %1 vai receber, sem enviar nada.<br><b>Enviar teste</b> "
                       "manda de verdade para o seu celular ou e-mail, marcado como teste no servidor (com dados de "
                       "exemplo; não liga a nenhuma cobrança real).")
            .arg(quem.toHtmlEscaped()),
        this);
    explicacao->setWordWrap(true);
    explicacao->setTextFormat(Qt::RichText);
    layout->addWidget(explicacao);

    auto *grupoDados = new QGroupBox(QStringLiteral("Dados do teste"), this);
    m_form = new QFormLayout(grupoDados);

    m_canal = new QComboBox(grupoDados);
    m_canal->setObjectName(QStringLiteral("canal"));
    m_canal->addItem(QStringLiteral("WhatsApp"), QStringLiteral("whatsapp"));
    m_canal->addItem(QStringLiteral("E-mail"), QStringLiteral("email"));
    m_canal->setCurrentIndex(0);
    m_form->addRow(QStringLiteral("Enviar por:"), m_canal);

    m_tipo = new QComboBox(grupoDados);
    m_tipo->setObjectName(QStringLiteral("tipo"));
    for (const TesteAviso::Tipo &t : m_produto.tipos)
        m_tipo->addItem(t.nome, t.codigo);
    if (m_tipo->count() > 0)
        m_tipo->setCurrentIndex(0);
    m_form->addRow(QStringLiteral("Tipo de mensagem:"), m_tipo);

    for (const TesteAviso::Campo &c : m_produto.campos) {
        QWidget *w = nullptr;
        switch (c.tipo) {
        case TesteAviso::TipoCampo::Data: {
            auto *data = new QDateEdit(grupoDados);
            data->setCalendarPopup(true);
            data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            // The starting value is a distance in days: "3" gives three days from today and "-1"
            // yesterday. An empty or non-numeric text converts to 0, which is today.
            data->setDate(QDate::currentDate().addDays(c.valorInicial.trimmed().toInt()));
            // Digitada como as datas do programa; a prévia acompanha também o que ainda não é data
            OndrelDatas::digitarComoData(data);
            // Connected after setDate, because agendarPrevia uses the send button and the timer,
            // and neither exists yet while the fields are being built.
            connect(data, &QDateEdit::dateChanged, this, &TesteAvisoDialog::agendarPrevia);
            OndrelDatas::aoDigitar(data, this, [this]() { agendarPrevia(); });
            w = data;
            break;
        }
        case TesteAviso::TipoCampo::Hora: {
            auto *hora = new QTimeEdit(grupoDados);
            hora->setDisplayFormat(QStringLiteral("HH'h'mm"));
            QTime t = QTime::fromString(c.valorInicial.isEmpty() ? QStringLiteral("14:00") : c.valorInicial,
                                        QStringLiteral("HH:mm"));
            // A starting hour that does not parse, such as "25:00", falls back to the same 14:00
            // used for an empty one.
            if (!t.isValid())
                t = QTime(14, 0);
            hora->setTime(t);
            connect(hora, &QTimeEdit::timeChanged, this, &TesteAvisoDialog::agendarPrevia);
            w = hora;
            break;
        }
        case TesteAviso::TipoCampo::Texto:
        case TesteAviso::TipoCampo::Valor: {
            auto *linha = new QLineEdit(c.valorInicial, grupoDados);
            // A limit of 0 passed to setMaxLength would block typing, so 0 or less leaves the
            // field's default. A positive limit also cuts a starting text that is longer than it.
            if (c.maximo > 0)
                linha->setMaxLength(c.maximo);
            if (c.tipo == TesteAviso::TipoCampo::Valor)
                linha->setPlaceholderText(QStringLiteral("ex.: 1.500,00"));
            connect(linha, &QLineEdit::textChanged, this, &TesteAvisoDialog::agendarPrevia);
            w = linha;
            break;
        }
        }
        if (!w)
            continue;
        w->setObjectName(c.chave);
        if (!c.dica.isEmpty())
            w->setToolTip(c.dica);
        m_form->addRow(c.rotulo, w);
        // Visibility, reading and the e-mail summary find the widget through this map, so keys
        // must be unique in the product's list. A second field with the same key would take the
        // first one's place here, and the first widget would no longer be hidden or read.
        m_widgetsDosCampos.insert(c.chave, w);
    }

    m_celular = new QLineEdit(celular, grupoDados);
    m_celular->setObjectName(QStringLiteral("celular"));
    m_celular->setPlaceholderText(QStringLiteral("(49) 99999-0000   ou   ") + kExemploFora);
    m_celular->setToolTip(QStringLiteral("Para onde vai o teste. Já vem com o seu celular do cadastro.\nNúmero de fora do "
                                         "Brasil: comece com + e o código do país, sem o 0 depois do código (ex.: ")
                          + kExemploFora + QStringLiteral(")."));
    m_form->addRow(QStringLiteral("Enviar para (celular):"), m_celular);

    m_email = new QLineEdit(email, grupoDados);
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(kExemploEmail);
    m_email->setToolTip(QStringLiteral("Para onde vai o teste. Já vem com o seu e-mail do cadastro."));
    m_form->addRow(QStringLiteral("Enviar para (e-mail):"), m_email);
    connect(m_celular, &QLineEdit::textChanged, this, &TesteAvisoDialog::agendarPrevia);
    connect(m_email, &QLineEdit::textChanged, this, &TesteAvisoDialog::agendarPrevia);
    layout->addWidget(grupoDados);

    m_grupoPrevia = new QGroupBox(QStringLiteral("Prévia da mensagem"), this);
    auto *layoutPrevia = new QVBoxLayout(m_grupoPrevia);
    m_previa = new QPlainTextEdit(m_grupoPrevia);
    m_previa->setObjectName(QStringLiteral("previa"));
    m_previa->setReadOnly(true);
    m_previa->setMinimumHeight(170);
    layoutPrevia->addWidget(m_previa);
    layout->addWidget(m_grupoPrevia, 1);

    auto *grupoResultado = new QGroupBox(QStringLiteral("Resultado do envio"), this);
    auto *layoutResultado = new QVBoxLayout(grupoResultado);
    m_resultado = new QPlainTextEdit(grupoResultado);
    m_resultado->setObjectName(QStringLiteral("resultado"));
    m_resultado->setReadOnly(true);
    m_resultado->setFixedHeight(95);
    m_resultado->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_resultado->setPlaceholderText(QStringLiteral("Nenhum envio ainda."));
    layoutResultado->addWidget(m_resultado);
    layout->addWidget(grupoResultado);

    auto *botoes = new QHBoxLayout();
    botoes->addStretch();
    m_enviar = new QPushButton(QStringLiteral("Enviar teste"), this);
    m_enviar->setObjectName(QStringLiteral("enviarTeste"));
    // Starts disabled: a preview accepted by the server is what enables it.
    m_enviar->setEnabled(false);
    m_enviar->setToolTip(QStringLiteral("Manda de verdade, marcado como teste"));
    m_enviar->setMinimumWidth(140);
    // Push buttons in a QDialog are auto-default, so Enter in a text field could press this one
    // and send a real message. Turning it off here and on the close button leaves Enter without
    // that effect.
    m_enviar->setAutoDefault(false);
    botoes->addWidget(m_enviar);
    botoes->addSpacing(20);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setMinimumWidth(140);
    fechar->setAutoDefault(false);
    botoes->addWidget(fechar);
    botoes->addStretch();
    layout->addLayout(botoes);

    // Starting a single-shot timer that is already running restarts its count. With edits at 0,
    // 200 and 400 ms there is one timeout, at 900 ms, and so one request instead of three.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timerDaPrevia"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);

    // Connected after the combos are filled, since adding the first item already changes the
    // current index. The slot needs the preview group, the result box and the timer, which are
    // created later than the combos.
    connect(m_canal, &QComboBox::currentIndexChanged, this, &TesteAvisoDialog::canalOuTipoAlterado);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, &TesteAvisoDialog::canalOuTipoAlterado);
    connect(m_timer, &QTimer::timeout, this, &TesteAvisoDialog::atualizarPrevia);
    connect(m_enviar, &QPushButton::clicked, this, &TesteAvisoDialog::enviar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    // Sets the first visibility of the fields and asks for the first preview, so opening the
    // dialog with a complete form already calls the server.
    canalOuTipoAlterado();
}

TesteAvisoDialog::~TesteAvisoDialog() = default;

// Returns the item's data ("whatsapp" or "email") and not the label on screen. The rest of the
// class compares against these codes, so a label can change freely.
QString TesteAvisoDialog::canalAtual() const
{
    return m_canal->currentData().toString();
}

// Gives an empty text when the product has no types, because the combo then has no current item.
QString TesteAvisoDialog::tipoAtual() const
{
    return m_tipo->currentData().toString();
}

// The first type with the selected code wins. With no match the list is empty, which hides the
// product's fields and leaves them out of the request.
QStringList TesteAvisoDialog::camposDoTipo() const
{
    const QString codigo = tipoAtual();
    for (const TesteAviso::Tipo &t : m_produto.tipos)
        if (t.codigo == codigo)
            return t.campos;
    return {};
}

void TesteAvisoDialog::mostrarCampo(QWidget *campo, bool visivel)
{
    if (!campo)
        return;
    campo->setVisible(visivel);
    // The label is a separate widget in the form row. Hiding the field alone would leave its label
    // on screen.
    if (QWidget *rotulo = m_form->labelForField(campo))
        rotulo->setVisible(visivel);
}

// Brings the form into line with the two combos. Hidden widgets keep their contents, so going back
// to an earlier type shows what had been typed there.
void TesteAvisoDialog::canalOuTipoAlterado()
{
    const QStringList campos = camposDoTipo();
    for (auto it = m_widgetsDosCampos.cbegin(); it != m_widgetsDosCampos.cend(); ++it)
        mostrarCampo(it.value(), campos.contains(it.key(), Qt::CaseSensitive));

    const bool whatsapp = canalAtual() == QLatin1String("whatsapp");
    mostrarCampo(m_celular, whatsapp);
    mostrarCampo(m_email, !whatsapp);

    m_grupoPrevia->setTitle(whatsapp ? QStringLiteral("Prévia da mensagem") : QStringLiteral("Prévia do e-mail"));
    m_previa->setToolTip(QStringLiteral("O seu nome e os seus contatos vêm do cadastro no servidor do %1 (atualizados "
                                        "ao salvar as Configurações).")
                             .arg(m_produto.nome));

    // The result on screen belongs to the earlier channel or type, so it is cleared along with the
    // change.
    m_resultado->clear();
    // The preview is asked for on the next line. A timeout still pending from an earlier edit
    // would ask the server for the same one again.
    m_timer->stop();
    atualizarPrevia();
}

void TesteAvisoDialog::agendarPrevia()
{
    // Só a última de uma sequência de edições pede a prévia
    m_enviar->setEnabled(false);
    m_timer->start();
}

// Turns the fields in use into the path and body of the request, for the preview and for the send
// alike. It stops at the first problem, puts the reason in erro and returns false. The output
// pointers may be null, and caminho and corpo are written at the end, so a failure leaves them as
// they were.
bool TesteAvisoDialog::montarCorpo(QString *caminho, QJsonObject *corpo, QString *erro) const
{
    const auto falhar = [erro](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };

    const bool whatsapp = canalAtual() == QLatin1String("whatsapp");
    QString destino;
    if (whatsapp) {
        // An empty result means that the count of digits does not fit a phone. "(49) 99999-0000"
        // has 11 digits and comes back as 5549999990000, while "+351 912 345 678" comes back as
        // +351912345678.
        destino = TesteAviso::numeroWhatsApp(m_celular->text());
        if (destino.isEmpty())
            return falhar(QStringLiteral("Preencha o celular para onde enviar, com DDD (ex.: (49) 99999-0000). De fora do "
                                         "Brasil: + e o código do país (ex.: ")
                          + kExemploFora + QStringLiteral(")."));
    } else {
        destino = m_email->text().trimmed();
        static const QRegularExpression padrao(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+\\z"));
        if (!padrao.match(destino).hasMatch())
            return falhar(QStringLiteral("Preencha o e-mail para onde enviar (ex.: ") + kExemploEmail + QStringLiteral(")."));
    }

    const QStringList campos = camposDoTipo();
    QMap<QString, QString> valores;
    // Follows the product's field order, so the first error reported is the highest one on the
    // form. Fields that the type does not use are skipped: an empty or wrong value in a hidden
    // field must not block the request.
    for (const TesteAviso::Campo &c : m_produto.campos) {
        QWidget *w = m_widgetsDosCampos.value(c.chave);
        if (!w || !campos.contains(c.chave))
            continue;
        switch (c.tipo) {
        case TesteAviso::TipoCampo::Texto:
            if (auto *linha = qobject_cast<QLineEdit *>(w)) {
                const QString texto = linha->text().trimmed();
                if (texto.isEmpty())
                    return falhar(QStringLiteral("Preencha \"%1\".").arg(semDoisPontos(c.rotulo)));
                valores.insert(c.chave, texto);
            }
            break;
        case TesteAviso::TipoCampo::Data:
            if (auto *data = qobject_cast<QDateEdit *>(w)) {
                // O que foi digitado e não é data não sai com a data de antes
                if (const QString problema = OndrelDatas::problemaDe(data); !problema.isEmpty())
                    return falhar(problema);
                // The form shows the day first, but the product receives the year first, whatever
                // the display format is.
                valores.insert(c.chave, data->date().toString(QStringLiteral("yyyy-MM-dd")));
            }
            break;
        case TesteAviso::TipoCampo::Hora:
            if (auto *hora = qobject_cast<QTimeEdit *>(w))
                valores.insert(c.chave, hora->time().toString(QStringLiteral("HH:mm")));
            break;
        case TesteAviso::TipoCampo::Valor:
            if (auto *linha = qobject_cast<QLineEdit *>(w)) {
                qint64 centavos = 0;
                // Zero is refused as well: "0,00" parses but is not an amount to charge.
                // "1.500,00" parses to 150000 and is passed on as that text, in centavos.
                if (!TesteAviso::valorParaCentavos(linha->text(), &centavos) || centavos <= 0)
                    return falhar(QStringLiteral("Preencha um valor válido em \"%1\" (ex.: 150,00 ou 1.500,00).")
                                      .arg(semDoisPontos(c.rotulo)));
                valores.insert(c.chave, QString::number(centavos));
            }
            break;
        }
    }

    if (!m_produto.montarDados)
        return falhar(QString());
    QString tipoDoAviso;
    QJsonObject dados;
    QJsonObject referencia;
    QString erroDoProduto;
    // The product turns the type and the texts into the parts of the body. The "tipo" that is
    // posted is the one it writes here, not the combo's code, and it is the one later compared
    // with "cobranca".
    if (!m_produto.montarDados(tipoAtual(), canalAtual(), valores, &tipoDoAviso, &dados, &referencia, &erroDoProduto))
        return falhar(erroDoProduto);

    QJsonObject c;
    c.insert(QStringLiteral("tipo"), tipoDoAviso);
    c.insert(QStringLiteral("destino"), destino);
    c.insert(QStringLiteral("dados"), dados);
    if (!referencia.isEmpty())
        c.insert(QStringLiteral("referencia"), referencia);
    // Goes in the preview and in the send. What sets the two requests apart is "simular", which
    // atualizarPrevia adds to its own body.
    c.insert(QStringLiteral("teste"), true);
    if (corpo)
        *corpo = c;
    if (caminho)
        *caminho = whatsapp ? QStringLiteral("/v1/avisos/whatsapp") : QStringLiteral("/v1/avisos/email");
    return true;
}

// The product's wording comes first when it supplies one; the texts below are the fallback. A
// status of 0 stands for a call that got no HTTP answer.
QString TesteAvisoDialog::textoDoErro(int status, const QJsonObject &resposta, const QString &erroRede) const
{
    if (m_produto.textoDoErro)
        return m_produto.textoDoErro(status, resposta, erroRede);
    // Tested before the general case because this refusal also comes with status 0 and would
    // otherwise be shown as a lost connection.
    if (const QString recusa = OndrelHttp::recusaPorTamanho(erroRede); status == 0 && !recusa.isEmpty())
        return recusa;
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor (%1).").arg(erroRede);
    return QStringLiteral("O servidor recusou (código %1).").arg(status);
}

QStringList TesteAvisoDialog::avisosDaResposta(const QJsonObject &resposta) const
{
    // Calling an empty std::function throws, so a product without this hook gives an empty list.
    return m_produto.avisosDaResposta ? m_produto.avisosDaResposta(resposta) : QStringList();
}

void TesteAvisoDialog::atualizarPrevia()
{
    QString caminho;
    QJsonObject corpo;
    QString erro;
    if (!montarCorpo(&caminho, &corpo, &erro)) {
        m_previaOk = false;
        m_previa->setPlainText(QStringLiteral("⚠ ") + erro);
        m_enviar->setEnabled(false);
        return;
    }
    if (!m_produto.chamarServidor) {
        m_previaOk = false;
        m_previa->setPlainText(QStringLiteral("⚠ Este programa não tem como falar com o servidor dos avisos."));
        m_enviar->setEnabled(false);
        return;
    }

    // The callback keeps its own number. If preview 5 is asked for while 4 is still on its way,
    // the reply to 4 finds the counter at 5 and is dropped, whatever order the two arrive in.
    const int numero = ++m_numeroDaPrevia;
    m_previa->setPlainText(QStringLiteral("Gerando a prévia..."));
    // Added to the local body after montarCorpo, so the body that enviar builds never carries it.
    corpo.insert(QStringLiteral("simular"), true);
    // The reply may come after the dialog is gone. QPointer turns null when the object is
    // destroyed, where a captured this would dangle. The body is captured by value because this
    // local ends with the method.
    QPointer<TesteAvisoDialog> guarda(this);
    m_produto.chamarServidor(caminho, corpo,
                             [guarda, numero, corpo](int status, const QJsonObject &resposta, const QString &erroRede) {
                                 // A resposta de uma prévia antiga, que chegou depois de outra pedida, não conta
                                 if (!guarda || numero != guarda->m_numeroDaPrevia)
                                     return;
                                 TesteAvisoDialog *d = guarda.data();
                                 // Both conditions are needed. toBool gives false for a missing
                                 // "ok" or one that is not a boolean, so a 200 without "ok": true
                                 // counts as a failure.
                                 d->m_previaOk = status == 200 && resposta.value(QStringLiteral("ok")).toBool();
                                 if (d->m_previaOk)
                                     d->m_previa->setPlainText(d->textoDaPrevia(resposta, corpo));
                                 else
                                     d->m_previa->setPlainText(QStringLiteral("⚠ ")
                                                               + d->textoDoErro(status, resposta, erroRede));
                                 // A preview that ends while a send is waiting leaves the button
                                 // off; the send's callback sets it afterwards.
                                 d->m_enviar->setEnabled(d->m_previaOk && !d->m_enviando);
                             });
}

// Picks one of three layouts: the template's text with its marks filled in, the template's name
// with a numbered list, or the e-mail summary. The choice depends on "template" in the reply, not
// on the channel. PIX and product warnings are then added around the text.
QString TesteAvisoDialog::textoDaPrevia(const QJsonObject &resposta, const QJsonObject &corpo) const
{
    const QJsonObject parametros = resposta.value(QStringLiteral("parametros")).toObject();
    const QString modelo = parametros.value(QStringLiteral("template")).toString();
    QStringList valores;
    // The position matters: entry 0 belongs to mark {{1}}. A value that cannot be shown stays as
    // an empty entry, so the ones after it keep their numbers.
    for (const QJsonValue &v : parametros.value(QStringLiteral("valores")).toArray())
        valores.append(comoTexto(v));

    QString texto;
    if (!modelo.isEmpty()) {
        QString doModelo = m_produto.textoDoModelo ? m_produto.textoDoModelo(modelo) : QString();
        if (!doModelo.isEmpty()) {
            // Do maior para o menor: a marca do 10 sai antes da do 1
            for (qsizetype n = valores.size(); n >= 1; --n)
                doModelo.replace(QStringLiteral("{{%1}}").arg(n), valores.at(n - 1));
            texto = doModelo;
        } else {
            QStringList linhas;
            // Without the template's text, the values are listed by mark, as in "{{1}} = Ana". The
            // number is filled in before the value, so a "%1" inside a value is not taken for a
            // placeholder.
            for (qsizetype i = 0; i < valores.size(); ++i)
                linhas.append(QStringLiteral("{{%1}} = %2").arg(i + 1).arg(valores.at(i)));
            texto = QStringLiteral("Modelo: ") + modelo + QStringLiteral("\n\n") + linhas.join(QLatin1Char('\n'));
        }
    } else {
        QStringList linhas;
        linhas << QStringLiteral("✅ O servidor conferiu o pedido: o e-mail pode sair.") << QString()
               << QStringLiteral("Para: ") + corpo.value(QStringLiteral("destino")).toString();
        const QString assunto = resposta.value(QStringLiteral("assunto")).toString();
        if (!assunto.isEmpty())
            linhas << QStringLiteral("Assunto: ") + assunto;
        linhas << QString() << QStringLiteral("Com os dados:");
        // Lists the values as the form shows them, with the money as it was typed. The body holds
        // other forms of them, such as centavos, so it is not used here.
        const QStringList campos = camposDoTipo();
        for (const TesteAviso::Campo &c : m_produto.campos) {
            QWidget *w = m_widgetsDosCampos.value(c.chave);
            if (!w || !campos.contains(c.chave))
                continue;
            QString valor;
            if (auto *data = qobject_cast<QDateEdit *>(w))
                valor = data->date().toString(QStringLiteral("dd/MM/yyyy"));
            else if (auto *hora = qobject_cast<QTimeEdit *>(w))
                valor = hora->time().toString(QStringLiteral("HH'h'mm"));
            else if (auto *linha = qobject_cast<QLineEdit *>(w))
                valor = linha->text().trimmed();
            if (c.tipo == TesteAviso::TipoCampo::Valor)
                valor.prepend(QStringLiteral("R$ "));
            linhas << QStringLiteral("  ") + c.rotulo + QLatin1Char(' ') + valor;
        }
        texto = linhas.join(QLatin1Char('\n'));
    }

    // For a charge, the keys in "dados" tell whether a PIX was asked for. If neither is there, a
    // warning goes on top. If one is there and the reply has a "pix" object, the link is announced
    // at the end; without that object nothing is added.
    if (corpo.value(QStringLiteral("tipo")).toString() == QLatin1String("cobranca")) {
        const QJsonObject dados = corpo.value(QStringLiteral("dados")).toObject();
        if (dados.contains(QStringLiteral("pix_copia_cola")) || dados.contains(QStringLiteral("recebimento_cobranca_id"))) {
            if (resposta.value(QStringLiteral("pix")).isObject())
                texto += QStringLiteral("\n\n💠 Vai com o link \"Pagar com PIX\" (QR Code e copia e cola), gerado no envio.");
        } else {
            texto.prepend(QStringLiteral("⚠ Sem o PIX: não há conta de recebimento com chave PIX para esta cobrança "
                                         "(cadastre em Contas de recebimento).\n\n"));
        }
    }

    // Cada aviso do produto vai na frente: o último da lista fica no alto
    for (const QString &aviso : avisosDaResposta(resposta))
        texto.prepend(QStringLiteral("⚠ ") + aviso + QStringLiteral("\n\n"));
    return texto;
}

// Sends the test for real. The body is built again from the widgets, so it is checked again too,
// and errors go to the result box, leaving the preview as it is.
void TesteAvisoDialog::enviar()
{
    if (m_enviando)
        return;
    QString caminho;
    QJsonObject corpo;
    QString erro;
    if (!montarCorpo(&caminho, &corpo, &erro)) {
        m_resultado->setPlainText(QStringLiteral("❌ ") + erro);
        return;
    }
    if (!m_produto.chamarServidor) {
        m_resultado->setPlainText(QStringLiteral("❌ Este programa não tem como falar com o servidor dos avisos."));
        return;
    }

    // Set before the call, since the callback clears it and could run before chamarServidor
    // returns. The callback must also run when the call fails: nothing else restores the flag and
    // the button's text.
    m_enviando = true;
    m_enviar->setEnabled(false);
    m_enviar->setText(QStringLiteral("Enviando..."));
    m_resultado->clear();
    // O canal e o corpo ficam os do início: trocar o canal enquanto espera não muda como a resposta é mostrada
    const bool whatsapp = canalAtual() == QLatin1String("whatsapp");
    QPointer<TesteAvisoDialog> guarda(this);
    m_produto.chamarServidor(caminho, corpo, [guarda, whatsapp, corpo](int status, const QJsonObject &resposta,
                                                                       const QString &erroRede) {
        // Destroying the dialog drops the reply but does not cancel the request, so the message
        // may still go out.
        if (!guarda)
            return;
        TesteAvisoDialog *d = guarda.data();
        d->m_enviando = false;
        d->m_enviar->setText(QStringLiteral("Enviar teste"));
        // Follows the preview and not the outcome of the send, so a send that failed can be tried
        // again without editing a field.
        d->m_enviar->setEnabled(d->m_previaOk);

        QStringList linhas;
        const QString numero = comoTexto(resposta.value(QStringLiteral("aviso_id")));
        const QString linhaDoNumero = QStringLiteral("Número do aviso no servidor: ") + numero;
        if (status == 200 && resposta.value(QStringLiteral("ok")).toBool()) {
            if (whatsapp) {
                // Redraws the preview with the parameters of the message that was sent. Without
                // them textoDaPrevia would find no template and write the e-mail summary over a
                // WhatsApp preview.
                if (resposta.value(QStringLiteral("parametros")).isObject())
                    d->m_previa->setPlainText(d->textoDaPrevia(resposta, corpo));
                linhas << QStringLiteral("✅ Enviado! A Meta aceitou a mensagem (a entrega é confirmada depois, no "
                                         "servidor).");
                if (!numero.isEmpty())
                    linhas << linhaDoNumero;
                const QString idMeta = comoTexto(resposta.value(QStringLiteral("mensagem_id")));
                if (!idMeta.isEmpty())
                    linhas << QStringLiteral("ID da Meta: ") + idMeta;
            } else {
                linhas << QStringLiteral("✅ E-mail de teste enviado para ") + corpo.value(QStringLiteral("destino")).toString()
                              + QLatin1Char('.')
                       << QStringLiteral("Confira a caixa de entrada (se não aparecer em alguns minutos, olhe também a "
                                         "pasta de spam).");
                if (!numero.isEmpty())
                    linhas << linhaDoNumero;
            }
            // toObject and toString give empty values for what is missing or of another type, so
            // the test on link covers a reply without "pix" too.
            const QJsonObject pix = resposta.value(QStringLiteral("pix")).toObject();
            const QString link = pix.value(QStringLiteral("link")).toString();
            if (!link.isEmpty()) {
                QString linha = QStringLiteral("Link do PIX: ") + link;
                const QDateTime expira =
                    QDateTime::fromString(pix.value(QStringLiteral("expira_em")).toString(), Qt::ISODateWithMs);
                // An expiry that does not parse leaves the link without a limit. Only the day is
                // shown, so the change to local time matters: 02:00 UTC is still 23:00 of the day
                // before at UTC-3.
                if (expira.isValid())
                    linha += QStringLiteral("  (vale até ") + expira.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                             + QLatin1Char(')');
                linhas << linha;
            } else if (corpo.value(QStringLiteral("tipo")).toString() == QLatin1String("cobranca")) {
                linhas << QStringLiteral("Saiu sem o link do PIX.");
            }
        } else {
            linhas << QStringLiteral("❌ ") + d->textoDoErro(status, resposta, erroRede);
            // A refusal can carry a notice number as well, and it is shown so that the attempt can
            // be found on the server.
            if (!numero.isEmpty())
                linhas << linhaDoNumero;
        }
        // Added on success and on failure, below the rest and in list order. The preview puts the
        // same warnings at the top, in reverse order.
        for (const QString &aviso : d->avisosDaResposta(resposta))
            linhas << QStringLiteral("⚠ ") + aviso;
        d->m_resultado->setPlainText(linhas.join(QLatin1Char('\n')));
    });
}
