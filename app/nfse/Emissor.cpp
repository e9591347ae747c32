#include "nfse/Emissor.h"
#include "nfse/NotasEmitidas.h"
#include "comum/nfse/OndrelNfse.h"

#include "banco/DbLocal.h"
#include "banco/ErroDoBanco.h"
#include "usuarios/Usuarios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTimer>
#include <QVariant>

namespace Nfse {

namespace {

int msPorSegundo = 1000;

// A última nota guardada da linha no ambiente, lida de novo a cada passo (a tentativa anterior pode tê-la mudado)
void notaGuardada(int grupo, const QString &competencia, const QString &ambiente, Linha *l)
{
    QSqlQuery q;
    if (l->id_cota > 0) {
        q.prepare(QStringLiteral("SELECT id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE id_cota = ? "
                                 "AND competencia = ? AND ambiente = ? ORDER BY id DESC LIMIT 1"));
        q.addBindValue(l->id_cota);
    } else {
        q.prepare(QStringLiteral("SELECT id, situacao, chave_acesso, mensagens, n_dps, valor FROM nfse_notas WHERE id_grupo = ? "
                                 "AND id_pessoa = ? AND competencia = ? AND ambiente = ? ORDER BY id DESC LIMIT 1"));
        q.addBindValue(grupo);
        q.addBindValue(l->id_pessoa);
    }
    q.addBindValue(competencia);
    q.addBindValue(ambiente);
    l->id_nota = 0;
    l->situacao.clear();
    l->chave_acesso.clear();
    l->mensagens.clear();
    l->n_dps.clear();
    l->valor_nota = 0;
    if (q.exec() && q.next()) {
        l->id_nota = q.value(0).toInt();
        l->situacao = q.value(1).toString();
        l->chave_acesso = q.value(2).toString();
        l->mensagens = q.value(3).toString();
        l->n_dps = q.value(4).toString();
        l->valor_nota = q.value(5).toDouble();
    }
}

QString textoDoErro(const QSqlQuery &q) { return ErroDoBanco::texto(q.lastError()); }

// O driver grava um QString nulo como NULL; as comparações com '' da gravação do resultado querem o texto
QString naoNulo(const QString &t) { return t.isNull() ? QStringLiteral("") : t; }

} // namespace

Emissor::Emissor(std::shared_ptr<NfseCore::Certificado> certificado, int grupoEmissor, const QString &competencia,
                 QObject *parent)
    : QObject(parent), m_certificado(std::move(certificado)), m_config(config(grupoEmissor)), m_grupo(grupoEmissor),
      m_competencia(competencia), m_nomeEmitente(nomeDoEmitente(grupoEmissor))
{
}

Emissor::~Emissor() = default;

void Emissor::definirMsPorSegundo(int ms) { msPorSegundo = ms > 0 ? ms : 1000; }

void Emissor::emitir(const QList<int> &chaves)
{
    m_fila = chaves;
    m_linhasLidas = false;
    m_emitidas = 0;
    m_comProblema = 0;
    // Emitir é alterar a nota fiscal: sem o nível, cada linha sai recusada e nada é gravado nem enviado
    QString semNivel;
    if (!chaves.isEmpty() && !Usuarios::exigirNivel(QStringLiteral("nfse"), 2, &semNivel)) {
        m_fila.clear();
        m_comProblema = int(chaves.size());
        QTimer::singleShot(0, this, [this, chaves, semNivel] {
            for (int chave : chaves)
                Q_EMIT progresso(chave, QStringLiteral("rejeitada"), semNivel);
            Q_EMIT terminou(0, int(chaves.size()));
        });
        return;
    }
    seguir(0);
}

void Emissor::seguir(int ms) { QTimer::singleShot(ms, this, &Emissor::proximo); }

void Emissor::proximo()
{
    if (m_fila.isEmpty()) {
        Q_EMIT terminou(m_emitidas, m_comProblema);
        return;
    }
    const int chave = m_fila.takeFirst();
    // A configuração lida de novo a cada linha: um contador ou um código gravado no meio vale já
    m_config = config(m_grupo);

    // As linhas do mês uma vez por emissão (e de novo se o ambiente mudou); a nota guardada de cada uma é lida
    // a cada passo
    if (!m_linhasLidas || m_ambienteDasLinhas != m_config.ambiente) {
        m_linhas.clear();
        for (const Linha &l : linhasDaCompetencia(m_grupo, m_competencia, m_config.ambiente))
            m_linhas.insert(chaveDaLinha(l), l);
        m_linhasLidas = true;
        m_ambienteDasLinhas = m_config.ambiente;
    }
    const auto achada = m_linhas.constFind(chave);
    if (achada == m_linhas.constEnd()) {
        ++m_comProblema;
        Q_EMIT progresso(chave, QStringLiteral("rejeitada"),
                         m_grupo <= 0 ? QStringLiteral("Sem valor a cobrar neste mês.")
                                      : QStringLiteral("Nada a cobrar desta unidade neste mês."));
        seguir(0);
        return;
    }
    Linha linha = *achada;
    notaGuardada(m_grupo, m_competencia, m_config.ambiente, &linha);
    // Com nota emitida, a linha só manda o que passou dela (uma taxa, uma cota a mais), numa nota própria; também
    // quando a última nota é uma diferença cancelada, recusada ou sem resposta: a linha inteira cobraria de novo o
    // que já tem nota
    QStringList numeros;
    const double emitido = valorEmitido(m_grupo, linha, m_competencia, m_config.ambiente, &numeros);
    if (emitido > 0.004) {
        if (diferenca(linha, emitido) <= 0) {
            ++m_emitidas;
            Q_EMIT progresso(chave, QStringLiteral("emitida"), QStringLiteral("Já emitida."));
            seguir(0);
            return;
        }
        Linha daDiferenca = linhaDaDiferenca(linha, emitido, numeros);
        // A tentativa da diferença que não se resolveu segue com a nota e o número dela (a pendente é consultada antes)
        if (linha.situacao != QLatin1String("emitida") && linha.situacao != QLatin1String("cancelada")) {
            daDiferenca.id_nota = linha.id_nota;
            daDiferenca.situacao = linha.situacao;
            daDiferenca.n_dps = linha.n_dps;
        }
        linha = daDiferenca;
    }
    const bool estavaPendente = linha.situacao == QLatin1String("pendente");
    if (linha.situacao == QLatin1String("cancelada")) { // a cancelada fica; a linha ganha uma nota nova
        linha.id_nota = 0;
        linha.n_dps.clear();
        linha.situacao.clear();
    }
    const QString problema = problemaDaLinha(linha);
    if (!problema.isEmpty()) {
        ++m_comProblema;
        Q_EMIT progresso(chave, QStringLiteral("rejeitada"), problema);
        seguir(0);
        return;
    }

    int idNota = linha.id_nota;
    QString numero = linha.n_dps;
    if (idNota < 1 || numero.isEmpty()) {
        const bool producao = m_config.ambiente == QLatin1String("1");
        const qint64 n = producao ? m_config.proximo_producao : m_config.proximo_teste;
        numero = QString::number(n);
        Config avancada = m_config;
        (producao ? avancada.proximo_producao : avancada.proximo_teste) = n + 1;
        // O contador avança antes de tudo; sem ele gravado o número voltaria na próxima linha, cuja
        // consulta depois do 409 pegaria a nota de outro tomador
        if (!salvarConfig(avancada)) {
            ++m_comProblema;
            Q_EMIT progresso(chave, QStringLiteral("rejeitada"),
                             QStringLiteral("Erro ao gravar no banco: não foi possível guardar o próximo número da "
                                            "DPS; a nota não foi enviada."));
            seguir(0);
            return;
        }
        m_config = avancada;
        const qint64 id = DbLocal::novoId(QStringLiteral("nfse_notas"));
        QSqlQuery q;
        q.prepare(QStringLiteral("INSERT INTO nfse_notas (id, id_grupo, id_cota, id_pessoa, competencia, ambiente, valor, "
                                 "serie, n_dps, situacao, criado_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendente', ?)"));
        q.addBindValue(id);
        q.addBindValue(m_grupo);
        q.addBindValue(linha.id_cota);
        q.addBindValue(linha.id_pessoa);
        q.addBindValue(m_competencia);
        q.addBindValue(m_config.ambiente);
        q.addBindValue(linha.total);
        q.addBindValue(m_config.serie);
        q.addBindValue(numero);
        q.addBindValue(OndrelNfse::agora());
        if (!q.exec()) {
            ++m_comProblema;
            Q_EMIT progresso(chave, QStringLiteral("rejeitada"), QStringLiteral("Erro ao gravar no banco: ") + textoDoErro(q));
            seguir(0);
            return;
        }
        idNota = int(id);
    }

    NfseCore::Dados paraId;
    paraId.tpAmb = m_config.ambiente.toStdString();
    paraId.cLocEmi = m_config.cod_municipio.toStdString();
    paraId.prestDocumento = m_certificado ? m_certificado->documento : std::string();
    paraId.prestElemento = paraId.prestDocumento.size() == 11 ? "CPF" : "CNPJ";
    paraId.serie = m_config.serie.toStdString();
    paraId.nDPS = numero.toStdString();
    const QString idDps = QString::fromStdString(NfseCore::idDps(paraId));

    Q_EMIT progresso(chave, QStringLiteral("enviando"), QStringLiteral("Enviando..."));
    enviar(linha, idNota, numero, idDps, estavaPendente);
}

QByteArray Emissor::montar(const Linha &linha, int idNota, const QString &numero, const QString &idDps, QString *erro)
{
    const QString descricao = montarDescricao(m_config.descricao_modelo, linha, m_competencia, m_nomeEmitente);
    QStringList ids;
    for (int id : linha.lancamentos)
        ids << QString::number(id);
    const std::string documento = m_certificado ? m_certificado->documento : std::string();
    QString problemas;
    std::string xml, motivo;
    if (!m_certificado) {
        *erro = QStringLiteral("O certificado não está carregado.");
        return QByteArray();
    }
    if (m_grupo <= 0) {
        const NfseCore::DadosServico d = dadosDaNotaServico(linha, m_config, documento, numero, m_competencia);
        problemas = NfseCore::validarServico(d);
        if (problemas.isEmpty())
            xml = NfseCore::dpsServicoAssinada(d, *m_certificado, &motivo);
    } else {
        const NfseCore::Dados d = dadosDaNota(linha, m_config, documento, numero, m_competencia, m_nomeEmitente);
        problemas = NfseCore::validar(d);
        if (problemas.isEmpty())
            xml = NfseCore::dpsAssinada(d, *m_certificado, &motivo);
    }
    if (!problemas.isEmpty()) {
        *erro = problemas;
        return QByteArray();
    }
    if (xml.empty()) {
        *erro = QString::fromStdString(motivo);
        return QByteArray();
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE nfse_notas SET valor = ?, descricao = ?, id_dps = ?, dps_xml = ?, lancamentos = ?, "
                             "id_pessoa = ?, situacao = 'pendente' WHERE id = ?"));
    q.addBindValue(linha.total);
    q.addBindValue(descricao);
    q.addBindValue(idDps);
    q.addBindValue(QString::fromStdString(xml));
    q.addBindValue(ids.join(QLatin1Char(',')));
    q.addBindValue(linha.id_pessoa);
    q.addBindValue(idNota);
    // Sem a DPS guardada não se envia: a nota emitida ficaria sem o que foi assinado e sem os lançamentos
    if (!q.exec() || q.numRowsAffected() != 1) {
        *erro = QStringLiteral("Erro ao gravar no banco: ")
                + (q.lastError().isValid() ? textoDoErro(q) : QStringLiteral("a nota não foi encontrada."));
        return QByteArray();
    }
    return QByteArray::fromStdString(xml);
}

void Emissor::enviar(const Linha &linha, int idNota, const QString &numero, const QString &idDps, bool consultarAntes)
{
    const int chave = chaveDaLinha(linha);
    OndrelNfse::enviarDps(
        m_certificado, m_config.ambiente, idDps, consultarAntes,
        [this, linha, idNota, numero, idDps](QString *erro) { return montar(linha, idNota, numero, idDps, erro); },
        [this, chave, idNota](const OndrelNfse::Resposta &r) {
            QString situacao = r.situacao, mensagem = r.mensagem, chaveAcesso = r.chaveAcesso, xml = r.nfseXmlGZipB64;
            bool trocar = r.trocarNumero;
            // Uma chave que já é de outra nota deste programa: o número da DPS estava usado por ela
            if (situacao == QLatin1String("emitida") && !chaveAcesso.isEmpty()) {
                QSqlQuery q;
                q.prepare(QStringLiteral("SELECT id FROM nfse_notas WHERE chave_acesso = ? AND id <> ? LIMIT 1"));
                q.addBindValue(naoNulo(chaveAcesso));
                q.addBindValue(idNota);
                if (q.exec() && q.next()) {
                    trocar = true;
                    situacao = QStringLiteral("rejeitada");
                    mensagem = QStringLiteral("A Sefin já tem a nota deste número da DPS, e ela é de outra nota deste "
                                              "programa (nota %1).\nO número da DPS já tinha sido usado; na próxima "
                                              "tentativa o %2 usa outro.")
                                   .arg(q.value(0).toInt())
                                   .arg(OndrelNfse::programa().nome);
                    chaveAcesso.clear();
                    xml.clear();
                }
            }
            if (trocar) {
                QSqlQuery q;
                q.prepare(QStringLiteral("UPDATE nfse_notas SET n_dps = '' WHERE id = ?"));
                q.addBindValue(idNota);
                // Sem a troca gravada, a próxima emissão manda o mesmo número e ouve de novo que ele está usado
                if (!q.exec())
                    qWarning().noquote() << "[Nfse] liberar o número da DPS:" << textoDoErro(q);
            }
            concluir(chave, idNota, situacao, mensagem, chaveAcesso, xml);
        },
        this);
}

void Emissor::concluir(int chave, int idNota, const QString &situacao, const QString &mensagem,
                       const QString &chaveAcesso, const QString &nfseXml)
{
    const int c = m_tentativas.value(chave, 0);
    if (situacao == QLatin1String("pendente") && c <= 3) {
        m_tentativas.insert(chave, c + 1);
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE nfse_notas SET situacao = 'pendente', mensagens = ? WHERE id = ?"));
        q.addBindValue(naoNulo(mensagem));
        q.addBindValue(idNota);
        if (!q.exec()) // a nota segue 'pendente' e a próxima tentativa confere antes na Sefin
            qWarning().noquote() << "[Nfse] gravar a tentativa da nota" << idNota << ":" << textoDoErro(q);
        Q_EMIT progresso(chave, QStringLiteral("aguardando"),
                         QStringLiteral("A Sefin não respondeu direito; tentando de novo em %1 s (tentativa %2 de 5).\n%3")
                             .arg(10 * (c + 1))
                             .arg(c + 2)
                             .arg(mensagem));
        QTimer::singleShot((c + 1) * 10 * msPorSegundo, this, [this, chave] {
            m_fila.prepend(chave);
            proximo();
        });
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE nfse_notas SET situacao = ?, mensagens = ?, "
                             "chave_acesso = CASE WHEN ? = '' THEN chave_acesso ELSE ? END, "
                             "nfse_xml_gz_b64 = CASE WHEN ? = '' THEN nfse_xml_gz_b64 ELSE ? END, "
                             "emitida_em = CASE WHEN ? = 'emitida' THEN ? ELSE emitida_em END WHERE id = ?"));
    q.addBindValue(naoNulo(situacao));
    q.addBindValue(naoNulo(mensagem));
    q.addBindValue(naoNulo(chaveAcesso));
    q.addBindValue(naoNulo(chaveAcesso));
    q.addBindValue(naoNulo(nfseXml));
    q.addBindValue(naoNulo(nfseXml));
    q.addBindValue(naoNulo(situacao));
    q.addBindValue(OndrelNfse::agora());
    q.addBindValue(idNota);
    if (!q.exec()) {
        const QString motivo = textoDoErro(q);
        qWarning().noquote() << "[Nfse] gravar resultado:" << motivo;
        ++m_comProblema;
        // A nota segue 'pendente' aqui, com o número: a próxima emissão consulta a Sefin antes e a guarda. Dizer
        // "emitida" sem ela gravada deixaria a nota de fora da tela, do e-mail e do cancelamento.
        if (situacao == QLatin1String("emitida"))
            Q_EMIT progresso(chave, QStringLiteral("pendente"),
                             QStringLiteral("A Sefin emitiu a nota, mas ela não ficou gravada neste computador: %1\n"
                                            "Emita de novo: antes de mandar, a nota é consultada na Sefin e guardada.")
                                 .arg(motivo));
        else
            Q_EMIT progresso(chave, situacao,
                             mensagem + QStringLiteral("\n(Não ficou gravado neste computador: %1)").arg(motivo));
        seguir(500 * msPorSegundo / 1000);
        return;
    }
    if (situacao == QLatin1String("emitida")) {
        ++m_emitidas;
        FilaEmail::instancia()->depoisDaEmissao(idNota);
    } else {
        ++m_comProblema;
    }
    Q_EMIT progresso(chave, situacao, mensagem);
    seguir(500 * msPorSegundo / 1000);
}

} // namespace Nfse
