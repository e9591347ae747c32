/*
 * Matches a certificate to the CPF or CNPJ of whoever issues the note, and cancels an issued note
 * in two steps: first at the Sefin, then in nfse_notas. The reply handler in cancelarNota writes
 * the result through gravarCancelamento. When that write fails, the event goes into the map behind
 * porGravar(), and gravarCancelamentoDeNovo later repeats the local write from it without sending
 * anything. The map lives in process memory, so closing the program empties it.
 */
#include "nfse/Nfse.h"
#include "comum/nfse/OndrelNfse.h"

#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "usuarios/Usuarios.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// O certificado do emissor, o teste da conexão e o cancelamento de uma nota emitida.
namespace Nfse {

namespace {

// Um cancelamento que a Sefin registrou e este computador não gravou: o evento fica na memória para a
// nota não seguir "emitida" aqui estando cancelada lá
struct CancelamentoPorGravar
{
    // cancelarNota fills these by position, and all three are QString: a changed order would still
    // build and would put texts in the wrong columns.
    QString canceladaEm;
    QString motivo;
    QString eventoXmlGZipB64;
};

QHash<int, CancelamentoPorGravar> &porGravar()
{
    static QHash<int, CancelamentoPorGravar> h;
    return h;
}

// One UPDATE inside a transaction, so the status and its event XML land together. erro must not be
// null here, because each failure writes through it unchecked.
bool gravarCancelamento(int idNota, const CancelamentoPorGravar &c, QString *erro)
{
    Transacao t;
    if (!t.ok()) {
        *erro = t.erro();
        return false;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE nfse_notas SET situacao = 'cancelada', cancelada_em = ?, cancelamento_motivo = ?, "
                             "cancelamento_xml_gz_b64 = ? WHERE id = ?"));
    q.addBindValue(c.canceladaEm);
    q.addBindValue(c.motivo);
    q.addBindValue(c.eventoXmlGZipB64);
    q.addBindValue(idNota);
    if (!q.exec()) {
        *erro = ErroDoBanco::motivo(q.lastError());
        return false;
    }
    // An UPDATE whose id matches no row still runs without error; the row count is what reveals a
    // missing note.
    if (q.numRowsAffected() < 1) {
        *erro = QStringLiteral("Nota não encontrada.");
        return false;
    }
    if (!t.confirmar()) {
        *erro = t.erro();
        return false;
    }
    return true;
}

QString texto(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

std::shared_ptr<NfseCore::Certificado> abrirCertificado(const QString &arquivo, const QString &senha, QString *erro)
{
    return OndrelNfse::abrirCertificado(arquivo, senha, erro);
}

// Returns an empty text when the certificate belongs to the issuer, otherwise the message to show.
// grupoEmissor picks the table: below -10 an owner in pessoas, from -10 to 0 the agency's
// meu_cadastro, above 0 a condominium in grupos. Only the registered number goes through
// soDigitos, so certificado.documento has to arrive without punctuation.
QString conferirCertificado(const NfseCore::Certificado &certificado, int grupoEmissor)
{
    const QString doCertificado = texto(certificado.documento);
    QSqlQuery q;
    if (grupoEmissor < -10) {
        q.prepare(QStringLiteral("SELECT nome, cpf_cnpj FROM pessoas WHERE id = ?"));
        // Owner ids come negated and shifted by 10: -15 gives 15 - 10 = person 5, and -11 gives
        // person 1.
        q.addBindValue(-grupoEmissor - 10);
        if (!q.exec() || !q.next())
            return QStringLiteral("Proprietário não encontrado.");
        const QString nome = q.value(0).toString();
        const QString registrado = OndrelNfse::soDigitos(q.value(1).toString());
        if (registrado != doCertificado)
            return QStringLiteral("Este certificado é de outro CNPJ (") + doCertificado + QStringLiteral("), não do proprietário ")
                   + nome + QStringLiteral(" (") + registrado + QStringLiteral(").");
        return QString();
    }
    if (grupoEmissor <= 0) {
        // A taxa de administração e a de intermediação usam o certificado da própria imobiliária
        QString registrado;
        // A failed query and an empty table both leave registrado empty and end in the same
        // message as a missing number.
        if (q.exec(QStringLiteral("SELECT nome, cpf_cnpj FROM meu_cadastro ORDER BY id LIMIT 1")) && q.next())
            registrado = OndrelNfse::soDigitos(q.value(1).toString());
        if (registrado.isEmpty())
            return QStringLiteral("O Meu Cadastro está sem CNPJ/CPF (Configurações > Dados).");
        if (registrado != doCertificado)
            return QStringLiteral("Este certificado é de outro CNPJ/CPF (") + doCertificado
                   + QStringLiteral("), não o da imobiliária no Meu Cadastro (") + registrado + QStringLiteral(").");
        return QString();
    }
    q.prepare(QStringLiteral("SELECT nome, cnpj FROM grupos WHERE id = ?"));
    q.addBindValue(grupoEmissor);
    if (!q.exec() || !q.next())
        return QStringLiteral("Condomínio não encontrado.");
    const QString nome = q.value(0).toString();
    const QString registrado = OndrelNfse::soDigitos(q.value(1).toString());
    if (registrado.isEmpty())
        return QStringLiteral("O condomínio ") + nome
               + QStringLiteral(" está sem CNPJ no cadastro (Imóveis > Prédios e condomínios).");
    if (registrado != doCertificado)
        return QStringLiteral("Este certificado é de outro CNPJ (") + doCertificado + QStringLiteral("), não do condomínio ")
               + nome + QStringLiteral(" (") + registrado + QStringLiteral(").");
    return QString();
}

void testarConexao(const QString &ambiente, const std::shared_ptr<NfseCore::Certificado> &certificado,
                   std::function<void(bool, const QString &)> concluir)
{
    OndrelNfse::testarConexao(ambiente, certificado, std::move(concluir), nullptr);
}

// Refusals found here call concluir before the function returns. For the rest, true means that the
// Sefin accepted the cancellation, even if the local write failed.
void cancelarNota(int idNota, const std::shared_ptr<NfseCore::Certificado> &certificado, const QString &codigoMotivo,
                  const QString &motivo, std::function<void(bool, const QString &)> concluir)
{
    QString recusa;
    if (!Usuarios::exigirNivel(QStringLiteral("nfse"), 3, &recusa)) {
        concluir(false, recusa);
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT situacao, chave_acesso, ambiente FROM nfse_notas WHERE id = ?"));
    q.addBindValue(idNota);
    if (!q.exec() || !q.next()) {
        concluir(false, QStringLiteral("Nota não encontrada."));
        return;
    }
    const QString situacao = q.value(0).toString();
    const QString chave = q.value(1).toString();
    // O ambiente em que a nota saiu, mesmo que a configuração tenha mudado depois
    const QString ambiente = q.value(2).toString();
    if (situacao != QLatin1String("emitida") || chave.isEmpty()) {
        concluir(false, QStringLiteral("Só dá para cancelar uma nota emitida."));
        return;
    }
    if (!certificado || certificado->chavePem.empty()) {
        concluir(false, QStringLiteral("O certificado não está aberto."));
        return;
    }
    const QString rotulo = OndrelNfse::textoDoMotivo(codigoMotivo, motivo);
    OndrelNfse::cancelar(
        certificado, ambiente, chave, codigoMotivo, motivo,
        [idNota, rotulo, concluir](const OndrelNfse::RespostaCancelamento &r) {
            if (!r.aceito) {
                concluir(false, r.mensagem);
                return;
            }
            // The time is taken once, on acceptance, and kept in c, so a later rewrite stores this
            // moment and not that of the retry.
            const CancelamentoPorGravar c{OndrelNfse::agora(), rotulo, r.eventoXmlGZipB64};
            QString erro;
            if (gravarCancelamento(idNota, c, &erro)) {
                porGravar().remove(idNota);
                concluir(true, r.mensagem);
                return;
            }
            // A Sefin cancelou: a conclusão diz que cancelou, e o evento espera para ser gravado de novo
            qWarning().noquote() << QStringLiteral("[Nfse] gravar o cancelamento da nota %1: %2").arg(idNota).arg(erro);
            porGravar().insert(idNota, c);
            concluir(true, r.mensagem + QStringLiteral("\nMas não foi possível gravar o cancelamento neste computador: ")
                               + erro + QStringLiteral(" O programa guarda o evento para gravar de novo."));
        },
        nullptr);
}

bool temCancelamentoPorGravar(int idNota) { return porGravar().contains(idNota); }

bool gravarCancelamentoDeNovo(int idNota, QString *erro)
{
    const auto it = porGravar().constFind(idNota);
    if (it == porGravar().constEnd()) {
        if (erro)
            *erro = QStringLiteral("Não há cancelamento por gravar.");
        return false;
    }
    // erro may be null in this function, and gravarCancelamento needs a real pointer, hence the
    // local text.
    QString motivo;
    if (!gravarCancelamento(idNota, it.value(), &motivo)) {
        if (erro)
            *erro = motivo;
        return false;
    }
    // Removal has to follow the write: the event is passed by reference into the map, and a failed
    // write must leave it there for the next try.
    porGravar().remove(idNota);
    return true;
}

} // namespace Nfse
