/*
 * Reads and writes the settings of one issuer, chosen by an integer whose ranges decide the table,
 * the factory texts and the key prefix. config() layers struct defaults, the database rows and
 * this computer's settings into one Config, and salvarConfig() splits it back over the same places
 * inside one transaction, after checking the user's level and the city code. Issuer −1 shares the
 * rows of issuer 0, so both directions redirect it. The remaining functions look up the issuer's
 * name and postal code, keep the table of callbacks handed over by definirVizinhos, or pass calls
 * on to the shared note library.
 */
#include "nfse/Nfse.h"
#include "comum/nfse/Danfse.h"
#include "comum/nfse/OndrelNfse.h"

#include "banco/CfgApp.h"
#include "banco/ErroDoBanco.h"
#include "banco/Transacao.h"
#include "comuns/Fmt.h"
#include "comuns/Versao.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// A configuração de cada emissor: nfse_config e nfse_prestador (sincronizadas entre os computadores) e as
// configurações deste computador (cfg_app) dos códigos das notas de serviço.
namespace Nfse {

namespace {

const QString kModulo = QStringLiteral("nfse");

// O modelo de fábrica do tipo de nota do emissor; −2 a −10 não são emissores e ficam com o da imobiliária
QString modeloPadrao(int grupoEmissor)
{
    // Owners are numbered −(person id) − 10, so person 1 is −11 and the test has to be strictly
    // below −10. This test must also come before the `<= 0` one, which would otherwise catch the
    // owners.
    if (grupoEmissor < -10)
        return descricaoPadraoAluguel();
    if (grupoEmissor == -1)
        return descricaoPadraoIntermediacao();
    if (grupoEmissor <= 0)
        return descricaoPadraoImobiliaria();
    return descricaoPadrao();
}

// O prefixo das configurações deste computador das notas de serviço do emissor
QString prefixo(int grupoEmissor)
{
    // The prefix keeps the service settings of −1 and 0 apart, although the two share their
    // database rows. Renaming a prefix would orphan the values already saved, and config() would
    // go back to the factory ones.
    if (grupoEmissor < -10)
        return QStringLiteral("nfse_alu_");
    if (grupoEmissor == -1)
        return QStringLiteral("nfse_int_");
    return QStringLiteral("nfse_adm_");
}

QString umOuZero(bool sim) { return sim ? QStringLiteral("1") : QStringLiteral("0"); }

// A NULL column reads as an empty string and so takes the default. Text made only of spaces isn't
// empty and is kept as it is.
QString ouPadrao(const QString &texto, const QString &padrao) { return texto.isEmpty() ? padrao : texto; }

void avisar(const char *oque, const QString &texto) { qWarning().noquote() << "[Nfse]" << oque << texto; }

// As duas linhas de um emissor (a do prestador só para a imobiliária e os proprietários); falso com o texto
// do banco, que quem chama desfaz
bool gravarLinhas(const Config &c, QString *erro)
{
    // REPLACE swaps the whole row, so every column has to be bound, in the order of the column
    // list. The id is never −1 here, because salvarConfig passes the agency's Config in its place.
    QSqlQuery q;
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO nfse_config (id_grupo, ambiente, certificado_arquivo, cod_municipio, "
                             "serie, proximo_teste, proximo_producao, descricao_modelo, ctrib_nac, cst, c_class_trib) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(c.id_grupo);
    q.addBindValue(c.ambiente);
    q.addBindValue(c.certificado_arquivo);
    // Only the digits are stored, which is also what recusaDoMunicipio counts.
    q.addBindValue(OndrelNfse::soDigitos(c.cod_municipio));
    q.addBindValue(c.serie);
    q.addBindValue(c.proximo_teste);
    q.addBindValue(c.proximo_producao);
    // O modelo nunca mexido fica NULL e acompanha o texto de fábrica
    q.addBindValue(c.descricao_modelo == modeloPadrao(c.id_grupo) ? QVariant(QMetaType(QMetaType::QString))
                                                                   : QVariant(c.descricao_modelo));
    q.addBindValue(c.ctrib_nac);
    q.addBindValue(c.cst);
    q.addBindValue(c.c_class_trib);
    // The error text is written without testing the pointer, so callers must pass a real one;
    // salvarConfig passes its own local string.
    if (!q.exec()) {
        *erro = ErroDoBanco::motivo(q.lastError());
        avisar("salvar a configuração:", *erro);
        return false;
    }
    if (c.id_grupo >= 1)
        return true;

    QSqlQuery p;
    p.prepare(QStringLiteral("INSERT OR REPLACE INTO nfse_prestador (id_grupo, inscricao_municipal, op_simp_nac, "
                             "reg_ap_trib_sn, reg_esp_trib, aliquota_iss, p_tot_trib_sn) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    p.addBindValue(c.id_grupo);
    p.addBindValue(c.inscricao_municipal.trimmed());
    p.addBindValue(c.op_simp_nac);
    p.addBindValue(c.reg_ap_trib_sn);
    p.addBindValue(c.reg_esp_trib);
    p.addBindValue(c.aliquota_iss.trimmed());
    p.addBindValue(c.p_tot_trib_sn.trimmed());
    if (!p.exec()) {
        *erro = ErroDoBanco::motivo(p.lastError());
        avisar("salvar os dados do prestador:", *erro);
        return false;
    }
    return true;
}

// As configurações deste computador das notas de serviço do emissor (a imobiliária e os proprietários)
bool gravarConfiguracoes(const Config &c, QString *erro)
{
    QList<QPair<QString, QString>> pares;
    // These two keys exist only for owners; for the other issuers config() leaves the struct
    // defaults "1" and true.
    if (c.id_grupo < -10) {
        pares << qMakePair(QStringLiteral("nfse_alu_trib_issqn"), c.trib_issqn)
              << qMakePair(QStringLiteral("nfse_alu_piscofins"), umOuZero(c.piscofins));
    }
    const QString p = prefixo(c.id_grupo);
    pares << qMakePair(p + QStringLiteral("ibscbs"), umOuZero(c.ibscbs)) << qMakePair(p + QStringLiteral("nbs_res"), c.nbs_res)
          << qMakePair(p + QStringLiteral("nbs_nres"), c.nbs_nres) << qMakePair(p + QStringLiteral("cindop"), c.cindop)
          << qMakePair(p + QStringLiteral("cst"), c.cst_servico) << qMakePair(p + QStringLiteral("cclass"), c.cclass_servico);
    // The intermediation's tax code lives in this setting because the ctrib_nac column of the
    // shared row holds the agency's own. An empty code is saved as 100501.
    if (c.id_grupo == -1)
        pares << qMakePair(QStringLiteral("nfse_ctrib_intermediacao"), ouPadrao(c.ctrib_nac, QStringLiteral("100501")));
    // Stops at the first failure and leaves the pairs already written for the caller to roll back.
    for (const auto &par : pares) {
        if (!CfgApp::salvar(par.first, par.second, erro)) {
            avisar("salvar as configurações deste computador:", *erro);
            return false;
        }
    }
    return true;
}

// One instance for the whole program, built on first use, so it can be reached whatever the
// start-up order of other static objects.
Vizinhos &vizinhosGuardados()
{
    static Vizinhos v;
    return v;
}

} // namespace

void definirVizinhos(const Vizinhos &v) { vizinhosGuardados() = v; }

// The reference points to the shared instance, so a later definirVizinhos changes what a holder of
// it sees.
const Vizinhos &vizinhos() { return vizinhosGuardados(); }

QList<QPair<int, QString>> condominiosAtivos()
{
    // An unset std::function tests false, and calling it would throw, hence the empty list when
    // nothing was registered.
    const auto &f = vizinhos().condominiosAtivos;
    return f ? f() : QList<QPair<int, QString>>();
}

QString cepDoEmitente(int grupoEmissor)
{
    QSqlQuery q;
    if (grupoEmissor < -10) {
        q.prepare(QStringLiteral("SELECT cep FROM pessoas WHERE id = ?"));
        // Undoes the owner numbering: issuer −15 gives 15 − 10 = person 5.
        q.addBindValue(-grupoEmissor - 10);
    } else if (grupoEmissor <= 0) {
        q.prepare(QStringLiteral("SELECT cep FROM meu_cadastro ORDER BY id LIMIT 1"));
    } else {
        q.prepare(QStringLiteral("SELECT cep FROM grupos WHERE id = ?"));
        q.addBindValue(grupoEmissor);
    }
    // A failed query, a missing row and a NULL postal code all come back as an empty string.
    return q.exec() && q.next() ? q.value(0).toString().trimmed() : QString();
}

// Doesn't report failure: without a row, or when a query fails, the defaults set so far remain.
// id_grupo keeps the issuer asked for, even when the rows read are those of 0.
Config config(int grupoEmissor)
{
    Config c;
    c.id_grupo = grupoEmissor;
    // Set before the row is read, because an empty ctrib_nac column falls back to whatever the
    // field holds by then. Condominiums keep the struct's 990501.
    if (grupoEmissor == 0)
        c.ctrib_nac = QStringLiteral("171201");
    else if (grupoEmissor < -10)
        c.ctrib_nac = QStringLiteral("990301");

    // A intermediação usa as linhas da imobiliária (certificado, ambiente, série, numeração, prestador)
    const int linha = grupoEmissor == -1 ? 0 : grupoEmissor;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT ambiente, certificado_arquivo, cod_municipio, serie, proximo_teste, proximo_producao, "
                             "descricao_modelo, ctrib_nac, cst, c_class_trib FROM nfse_config WHERE id_grupo = ?"));
    q.addBindValue(linha);
    if (q.exec() && q.next()) {
        // Anything other than exactly "1" becomes "2", so a NULL or odd value leads to the test
        // environment and not to production.
        c.ambiente = q.value(0).toString() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");
        c.certificado_arquivo = q.value(1).toString();
        c.cod_municipio = q.value(2).toString();
        c.serie = ouPadrao(q.value(3).toString(), QStringLiteral("1"));
        // NULL or unreadable text converts to 0, and qMax raises that to 1, so numbering starts at
        // 1 at the lowest.
        c.proximo_teste = qMax<qint64>(1, q.value(4).toLongLong());
        c.proximo_producao = qMax<qint64>(1, q.value(5).toLongLong());
        c.descricao_modelo = q.value(6).toString();
        c.ctrib_nac = ouPadrao(q.value(7).toString(), c.ctrib_nac);
        c.cst = ouPadrao(q.value(8).toString(), c.cst);
        c.c_class_trib = ouPadrao(q.value(9).toString(), c.c_class_trib);
    }
    // The counterpart of the NULL written by gravarLinhas: an issuer that never changed its
    // template gets the current factory text. A template of only spaces counts as empty too.
    if (c.descricao_modelo.trimmed().isEmpty())
        c.descricao_modelo = modeloPadrao(grupoEmissor);

    // Has to run after the row is read, since that row belongs to the agency and has just filled
    // both fields with its values, such as 171201 for the code.
    if (grupoEmissor == -1) {
        // A descrição da intermediação nunca é guardada: a da imobiliária é a da taxa de administração
        c.ctrib_nac = CfgApp::valor(QStringLiteral("nfse_ctrib_intermediacao"), QStringLiteral("100501"));
        c.descricao_modelo = descricaoPadraoIntermediacao();
    }

    // Owners start from other factory values than the struct's: trib_issqn "4" instead of "1" and
    // piscofins off instead of on. Condominiums enter neither branch and keep the struct's values.
    if (grupoEmissor < -10) {
        c.ibscbs = CfgApp::valor(QStringLiteral("nfse_alu_ibscbs"), QStringLiteral("1")) == QLatin1String("1");
        c.nbs_res = CfgApp::valor(QStringLiteral("nfse_alu_nbs_res"), QStringLiteral("110021000"));
        c.nbs_nres = CfgApp::valor(QStringLiteral("nfse_alu_nbs_nres"), QString());
        c.cindop = CfgApp::valor(QStringLiteral("nfse_alu_cindop"), QStringLiteral("020201"));
        c.cst_servico = CfgApp::valor(QStringLiteral("nfse_alu_cst"), QStringLiteral("200"));
        c.cclass_servico = CfgApp::valor(QStringLiteral("nfse_alu_cclass"), QStringLiteral("200027"));
        c.trib_issqn = CfgApp::valor(QStringLiteral("nfse_alu_trib_issqn"), QStringLiteral("4"));
        c.piscofins = CfgApp::valor(QStringLiteral("nfse_alu_piscofins"), QStringLiteral("0")) == QLatin1String("1");
    } else if (grupoEmissor == 0 || grupoEmissor == -1) {
        const QString p = prefixo(grupoEmissor);
        c.ibscbs = CfgApp::valor(p + QStringLiteral("ibscbs"), QStringLiteral("1")) == QLatin1String("1");
        c.nbs_res = CfgApp::valor(p + QStringLiteral("nbs_res"),
                                  grupoEmissor == -1 ? QStringLiteral("110012100") : QStringLiteral("110011100"));
        c.nbs_nres = CfgApp::valor(p + QStringLiteral("nbs_nres"), QString());
        c.cindop = CfgApp::valor(p + QStringLiteral("cindop"), QStringLiteral("020301"));
        c.cst_servico = CfgApp::valor(p + QStringLiteral("cst"), QStringLiteral("200"));
        c.cclass_servico = CfgApp::valor(p + QStringLiteral("cclass"), QStringLiteral("200046"));
    }

    QSqlQuery p;
    p.prepare(QStringLiteral("SELECT inscricao_municipal, op_simp_nac, reg_ap_trib_sn, reg_esp_trib, aliquota_iss, "
                             "p_tot_trib_sn FROM nfse_prestador WHERE id_grupo = ?"));
    // Uses the redirected id again, so −1 gets the agency's provider data. The ISS rate and
    // p_tot_trib_sn have no default and may stay empty.
    p.addBindValue(linha);
    if (p.exec() && p.next()) {
        c.inscricao_municipal = p.value(0).toString();
        c.op_simp_nac = ouPadrao(p.value(1).toString(), QStringLiteral("1"));
        c.reg_ap_trib_sn = ouPadrao(p.value(2).toString(), QStringLiteral("1"));
        c.reg_esp_trib = ouPadrao(p.value(3).toString(), QStringLiteral("0"));
        c.aliquota_iss = p.value(4).toString();
        c.p_tot_trib_sn = p.value(5).toString();
    }
    return c;
}

bool salvarConfig(const Config &c) { return salvarConfig(c, nullptr); }

QString recusaDoMunicipio(const QString &codigo)
{
    // Punctuation doesn't count: "420540-7" has 7 digits and passes, while "420540" has 6 and is
    // refused. Text without digits is treated as an empty code.
    const qsizetype digitos = OndrelNfse::soDigitos(codigo).size();
    if (digitos == 0 || digitos == 7)
        return QString();
    return QStringLiteral("O código IBGE do município tem 7 dígitos (ex.: 4205407), e o digitado tem %1. Confira o código "
                          "ou busque pelo CEP.")
        .arg(Fmt::contagem(digitos, QStringLiteral("dígito"), QStringLiteral("dígitos")));
}

bool salvarConfig(const Config &c, QString *erro)
{
    QString motivo;
    // Copies the reason only when the caller asked for it and returns false, so each refusal below
    // is a single return. The work itself always writes to `motivo`, which is never null.
    auto falhou = [&](const QString &texto) {
        if (erro)
            *erro = texto;
        return false;
    };
    // This check and the city code come before the transaction opens, so a refusal has nothing to
    // undo.
    if (!Usuarios::exigirNivel(kModulo, 2, &motivo)) {
        avisar("salvar a configuração:", motivo);
        return falhou(motivo);
    }
    motivo = recusaDoMunicipio(c.cod_municipio);
    if (!motivo.isEmpty())
        return falhou(motivo);

    // As linhas (sincronizadas) e as configurações deste computador juntas: nada fica pela metade
    Transacao t;
    if (!t.ok()) {
        avisar("salvar a configuração:", t.erro());
        return falhou(QStringLiteral("Não foi possível gravar a configuração da nota: ") + t.erro());
    }
    bool ok = true;
    // Starting from config(0) matters because the row is replaced whole: the agency's template,
    // ctrib_nac, cst and c_class_trib must be carried over. Only the shared fields are copied from
    // `c`; a new shared field in Config needs its line here too. With 100501 in `c` and 171201 in
    // the agency, the row keeps 171201 and 100501 goes to the intermediation's setting.
    if (c.id_grupo == -1) {
        // A intermediação grava as linhas da imobiliária: numeração, certificado e prestador são um só
        Config agencia = config(0);
        agencia.ambiente = c.ambiente;
        agencia.certificado_arquivo = c.certificado_arquivo;
        agencia.cod_municipio = c.cod_municipio;
        agencia.serie = c.serie;
        agencia.proximo_teste = c.proximo_teste;
        agencia.proximo_producao = c.proximo_producao;
        agencia.inscricao_municipal = c.inscricao_municipal;
        agencia.op_simp_nac = c.op_simp_nac;
        agencia.reg_ap_trib_sn = c.reg_ap_trib_sn;
        agencia.reg_esp_trib = c.reg_esp_trib;
        agencia.aliquota_iss = c.aliquota_iss;
        agencia.p_tot_trib_sn = c.p_tot_trib_sn;
        // The && chain stops at the first failure, leaving its text in `motivo`. The first
        // settings call writes the intermediation's keys, the second the agency's.
        ok = gravarLinhas(agencia, &motivo) && gravarConfiguracoes(c, &motivo) && gravarConfiguracoes(agencia, &motivo);
    } else {
        // Condominiums have only their nfse_config row, so the settings are skipped for ids from 1
        // up.
        ok = gravarLinhas(c, &motivo) && (c.id_grupo >= 1 || gravarConfiguracoes(c, &motivo));
    }
    // The writers have already logged the reason, so here it is only rolled back and passed on.
    if (!ok) {
        t.desfazer();
        return falhou(QStringLiteral("Não foi possível gravar a configuração da nota: ") + motivo);
    }
    if (!t.confirmar()) {
        avisar("salvar a configuração:", t.erro());
        return falhou(QStringLiteral("Não foi possível gravar a configuração da nota: ") + t.erro());
    }
    return true;
}

// The names in braces are returned literally. Changing one of these texts also changes the
// description of issuers whose template is stored as NULL, while a stored template stays as it
// was.
QString descricaoPadrao() { return QStringLiteral("Cota condominial de {competencia} - {unidade} - {condominio}"); }
QString descricaoPadraoImobiliaria() { return QStringLiteral("Taxa de administração de imóveis - {imoveis}"); }
QString descricaoPadraoIntermediacao()
{
    return QStringLiteral("Taxa de intermediação de locação de {competencia} - {imoveis}");
}
QString descricaoPadraoAluguel() { return QStringLiteral("Aluguel de {competencia} - {imoveis}"); }

QString nomeDoAmbiente(const QString &ambiente) { return OndrelNfse::nomeDoAmbiente(ambiente); }

QString urlConsultaPublica(const QString &chaveAcesso) { return OndrelNfse::urlConsultaPublica(chaveAcesso); }

// The comparison is exact and case-sensitive; an empty or unknown type ends in "99".
QString tipoCobranca(const QString &tipoDoItem)
{
    if (tipoDoItem == QLatin1String("condominio"))
        return QStringLiteral("01");
    if (tipoDoItem == QLatin1String("iptu"))
        return QStringLiteral("04");
    if (tipoDoItem == QLatin1String("fundo_reserva"))
        return QStringLiteral("05");
    return QStringLiteral("99");
}

QString nomeDoTipoCobranca(const QString &codigo) { return Danfse::nomeDoTipoCobranca(codigo); }

// Follows the same id ranges as cepDoEmitente, and the two have to change together. The name is
// returned untrimmed.
QString nomeDoEmitente(int grupoEmissor)
{
    QSqlQuery q;
    if (grupoEmissor < -10) {
        q.prepare(QStringLiteral("SELECT nome FROM pessoas WHERE id = ?"));
        q.addBindValue(-grupoEmissor - 10);
    } else if (grupoEmissor <= 0) {
        q.prepare(QStringLiteral("SELECT nome FROM meu_cadastro ORDER BY id LIMIT 1"));
    } else {
        q.prepare(QStringLiteral("SELECT nome FROM grupos WHERE id = ?"));
        q.addBindValue(grupoEmissor);
    }
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

// The fixed part takes 8 of the 20 characters, leaving 12 for the version. Trimming comes after
// the cut so that a space left at the end by it is dropped.
QString versaoDoAplicativo() { return (QStringLiteral("Tarvelo ") + Versao::texto()).left(20).trimmed(); }

QByteArray gzip(const QByteArray &dados) { return OndrelNfse::gzip(dados); }

} // namespace Nfse
