/*
 * Connects the shared credit screens to this program's database, users and person registry.
 * armazem gives the settings page its reading, writing and permission functions, alvoDaPessoa
 * turns a registry row into the target of a check, and mostrar loads a stored check and passes it
 * to the result window. aplicarEnderecos sets the service addresses and has to run before whatever
 * contacts the service.
 */
#include "credito/ConsultaCreditoTela.h"

#include "comuns/TextoPuro.h"
#include "credito/ConsultaCreditoBanco.h"
#include "usuarios/Usuarios.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace ConsultaCreditoTela {

void aplicarEnderecos()
{
    // Os padrões do módulo, guardados antes da primeira troca
    static const QString producaoPadrao = ConsultaCredito::enderecoDoAmbiente(QStringLiteral("producao"));
    // Both statics are filled on the first call, before definirEnderecos changes anything. Later
    // calls therefore still return to the built-in addresses when a variable is unset or blank,
    // rather than to the last ones applied.
    static const QString treinamentoPadrao = ConsultaCredito::enderecoDoAmbiente(QStringLiteral("treinamento"));
    const QString producao = qEnvironmentVariable("TARVELO_SPC_PRODUCAO").trimmed();
    const QString treinamento = qEnvironmentVariable("TARVELO_SPC_TREINAMENTO").trimmed();
    if (!ConsultaCredito::definirEnderecos(producao.isEmpty() ? producaoPadrao : producao,
                                           treinamento.isEmpty() ? treinamentoPadrao : treinamento))
        qWarning("[ConsultaCredito] TARVELO_SPC_PRODUCAO e TARVELO_SPC_TREINAMENTO precisam ser endereços https://; ficam os "
                 "anteriores");
}

ConsultaCreditoTelas::Armazem armazem()
{
    ConsultaCreditoTelas::Armazem a;
    a.config = []() { return ConsultaCredito::config(); };
    a.salvarConfig = [](const ConsultaCredito::Config &c, QString *erro) { return ConsultaCredito::salvarConfig(c, erro); };
    // The same level that salvarConfig demands, so the page can know beforehand whether a save
    // would be allowed.
    a.podeAlterar = []() { return Usuarios::nivel(QStringLiteral("configuracoes")) >= 2; };
    return a;
}

ConsultaCreditoTelas::Alvo alvoDaPessoa(int idPessoa)
{
    ConsultaCreditoTelas::Alvo alvo;
    const ConsultaCredito::PessoaDoCadastro p = ConsultaCredito::pessoaDoCadastro(idPessoa);
    // Without a row the target stays at its defaults, and the callers' length test on the document
    // turns it away.
    if (!p.existe)
        return alvo;
    alvo.nome = p.nome;
    // The registry keeps the number as typed, so the punctuation goes: "12.345.678/0001-90"
    // becomes 14 digits, and the type below is then "J".
    alvo.documento = QString(p.cpfCnpj).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // O tipo segue os dígitos: um CPF consultado como empresa é uma consulta cobrada que não pode dar certo.
    // Só um documento incompleto fica com o tipo do cadastro
    if (alvo.documento.size() == 14)
        alvo.tipo = QStringLiteral("J");
    else if (alvo.documento.size() == 11)
        alvo.tipo = QStringLiteral("F");
    else
        alvo.tipo = p.tipoPessoa == QLatin1String("PJ") ? QStringLiteral("J") : QStringLiteral("F");
    return alvo;
}

void mostrar(QWidget *parent, qint64 idConsulta)
{
    QString erro;
    if (!Usuarios::exigirNivel(QStringLiteral("credito"), 1, &erro)) {
        TextoPuro::avisar(parent, QStringLiteral("Consulta de crédito"), erro);
        return;
    }
    QByteArray resposta;
    // carregar returns a default record both for a missing row and for a failed read; the id 0
    // tested next stands for either.
    const ConsultaCredito::Consulta c = ConsultaCredito::carregar(idConsulta, &resposta);
    if (c.id == 0) {
        TextoPuro::avisar(parent, QStringLiteral("Consulta de crédito"), QStringLiteral("Esta consulta não foi encontrada."));
        return;
    }
    // The stored columns have no name, so it comes from the registry as it is now and may differ
    // from the one at the time of the check.
    ConsultaCreditoTelas::mostrarResultado(parent, c, resposta, alvoDaPessoa(c.idPessoa).nome);
}

} // namespace ConsultaCreditoTela

// The base class receives its storage functions at construction; the body, and with it the
// addresses, runs after the base is built.
ConsultaCreditoConfig::ConsultaCreditoConfig(QWidget *parent)
    : ConsultaCreditoTelas::Configuracao(
          ConsultaCreditoTela::armazem(),
          QStringLiteral("Para consultar o CPF ou o CNPJ de um inquilino ou fiador no <b>SPC Brasil</b>, direto da ficha da pessoa (aba "
                         "<b>Crédito</b>). O login é o da <b>CDL da sua cidade</b>: o código do operador e a <b>senha de WebService</b> "
                         "(diferente da senha do site; peça à CDL). Cada consulta é cobrada pela CDL e só pode ser feita com a "
                         "<b>autorização da pessoa</b>."),
          parent)
{
    // A lista de produtos sai daqui: os endereços do SPC valem antes dela
    ConsultaCreditoTela::aplicarEnderecos();
}
