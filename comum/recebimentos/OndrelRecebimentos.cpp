#include "comum/recebimentos/OndrelRecebimentos.h"
#include "comum/http/OndrelHttp.h"
#include "comum/json/OndrelJson.h"

#include <QCryptographicHash>
#include <cmath>
#include <limits>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#include <sodium.h>

#include <memory>

namespace OndrelRecebimentos {

namespace {

Programa &programa()
{
    static Programa p;
    return p;
}

QString nomeDoPrograma() { return programa().nome.isEmpty() ? QStringLiteral("programa") : programa().nome; }

void repassar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho, const QJsonObject *corpo,
              RespostaHttp fim)
{
    if (programa().requisitar)
        programa().requisitar(rede, verbo, caminho, corpo, std::move(fim));
    else if (fim)
        fim(0, QJsonObject(), QStringLiteral("recebimentos sem configurar"));
}

Resultado resultadoDe(int status, const QJsonObject &resposta, const QString &erroRede)
{
    Resultado r;
    r.ok = status >= 200 && status <= 299;
    r.status = status;
    r.json = resposta;
    if (!r.ok) {
        r.erro = resposta.value(QStringLiteral("erro")).toVariant().toString();
        r.mensagem = mensagemDeErro(status, resposta, erroRede);
    }
    return r;
}

// Uma falha do próprio módulo (a chave não conferiu, o selo falhou): sem a resposta
Resultado falhaPropria(int status, const QString &erro, const QString &mensagem)
{
    Resultado r;
    r.status = status;
    r.erro = erro;
    r.mensagem = mensagem;
    return r;
}

void chamar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho, const QJsonObject *corpo,
            Fim fim)
{
    repassar(rede, verbo, caminho, corpo, [fim = std::move(fim)](int status, const QJsonObject &resposta, const QString &erro) {
        if (fim)
            fim(resultadoDe(status, resposta, erro));
    });
}

QString textoDe(const QJsonObject &resposta, const QString &chave) { return resposta.value(chave).toVariant().toString(); }

// Um inteiro da resposta (número, ou texto com um número); `padrao` quando falta ou não é um
int inteiro(const QJsonObject &resposta, const QString &chave, int padrao)
{
    const QJsonValue v = resposta.value(chave);
    if (v.isDouble())
        return v.toInt(padrao);
    if (v.isString()) {
        // Só o texto de dígitos: o toInt pararia num NUL e leria o que vem antes dele
        const std::optional<qint64> n = OndrelJson::inteiro(v, OndrelJson::Texto::Aceita);
        return n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max() ? int(*n) : padrao;
    }
    return padrao;
}

QString comDetalhe(const QString &frase, const QString &detalhes)
{
    return detalhes.isEmpty() ? frase : frase + QStringLiteral("\n\nDetalhe: ") + detalhes;
}

QString dataDoVencimento(const QString &venceEm)
{
    const QDateTime quando = QDateTime::fromString(venceEm.trimmed(), Qt::ISODateWithMs);
    return quando.isValid() ? quando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")) : venceEm;
}

// Os erros do serviço com frase fixa
struct FraseFixa
{
    const char *erro;
    const char *frase; // UTF-8
};

constexpr FraseFixa kFrases[] = {
    {"consultorio_inativo", "Este cadastro está inativo no servidor."},
    {"muitas_requisicoes", "Muitas chamadas ao servidor em pouco tempo. Aguarde alguns minutos."},
    {"recebimentos_nao_configurado", "O recebimento por PIX está temporariamente indisponível no servidor."},
    {"payload_invalido", "Dados inválidos no pedido ao servidor."},
    {"ambiente_nao_permitido", "Este ambiente ainda não está liberado no servidor (produção ou teste)."},
    {"certificado_obrigatorio", "Faltou o certificado (.pfx) ou a senha."},
    {"token_sandbox_obrigatorio", "Faltou o token do ambiente de teste do banco."},
    {"certificado_senha_incorreta", "A senha não abre o certificado. Confira a senha do arquivo .pfx."},
    {"certificado_ilegivel", "O arquivo não é um certificado válido (.pfx corrompido ou de outro tipo)."},
    {"certificado_sem_documento", "O certificado não tem CNPJ nem CPF da ICP-Brasil. Use o e-CNPJ ou e-CPF."},
    {"certificado_documento_divergente", "O documento no nome do certificado é diferente do documento oficial dele."},
    {"certificado_ainda_nao_valido", "O certificado ainda não começou a valer (data de início no futuro)."},
    {"chave_pix_outro_cnpj", "A chave PIX é um CNPJ diferente do CNPJ da empresa."},
    {"somente_dono", "Só o responsável pela empresa pode cadastrar ou desativar a conta da empresa."},
    {"sem_empresa", "Este cadastro não faz parte de uma empresa."},
    {"chave_pix_em_outra_conta", "Esta chave PIX já está em outra conta com baixa automática. Desative a outra (e espere "
                                 "ela encerrar) ou use outra chave."},
    {"conta_ja_desativada", "Esta conta já estava desativada."},
    {"muitas_trocas_de_conta", "Limite de envios de certificado por hoje atingido. Tente amanhã."},
    {"nada_a_confirmar", "Não há envio esperando código. Envie o certificado de novo."},
    {"codigo_expirado", "O código venceu (vale 15 minutos). Envie o certificado de novo para receber outro."},
    {"muitas_tentativas", "Código errado muitas vezes. O envio foi cancelado; envie o certificado de novo."},
    {"conta_nao_encontrada", "Conta não encontrada no servidor (desativada, ou de outro cadastro)."},
    {"sem_permissao_receber", "Você não tem permissão para receber PIX na conta da empresa."},
    {"conta_nao_ativa", "A conta escolhida ainda não está ativa."},
    {"conta_nao_escolhida", "Nenhuma conta escolhida para receber: será usado o PIX simples."},
    {"idempotencia_conflito", "Conflito na identificação da cobrança (erro interno do desktop)."},
    {"prazo_do_pix_vencido", "O prazo deste PIX já terminou."},
    {"muitas_cobrancas", "Muitas cobranças em pouco tempo. Aguarde alguns minutos."},
    {"cobranca_nao_encontrada", "Cobrança não encontrada."},
    {"cobranca_paga", "Essa cobrança já foi paga."},
    {"desde_obrigatorio", "Faltou a data inicial na busca dos pagamentos (erro interno do desktop)."},
    {"periodo_invalido", "Período inválido."},
    {"periodo_longo_demais", "O período pode ter no máximo um ano."},
    {"simulado_recusou", "O banco simulado recusou (cobrança já paga, cancelada ou sem pagamento)."},
    {"nao_encontrado", "Modo de teste não disponível para este cadastro."},
};

// A frase da tabela para o erro do serviço; vazia quando o código não está nela
QString fraseDaTabela(int status, const QString &erro, const QString &detalhes, const QJsonObject &resposta)
{
    const QString nome = nomeDoPrograma();
    if (erro == QLatin1String("banco_nao_disponivel"))
        return status == 503 ? QStringLiteral("O banco desta conta está temporariamente indisponível.")
                             : QStringLiteral("Este banco ainda não está disponível no %1.").arg(nome);
    if (erro == QLatin1String("selo_invalido"))
        return QStringLiteral("O servidor não conseguiu abrir o certificado enviado. Tente de novo; se continuar, "
                              "atualize o %1.")
            .arg(nome);
    if (erro == QLatin1String("certificado_vencido")) {
        const QString venceEm = textoDe(resposta, QStringLiteral("vence_em"));
        if (venceEm.isEmpty())
            return QStringLiteral("O certificado está vencido.");
        return QStringLiteral("O certificado venceu em ") + dataDoVencimento(venceEm) + QLatin1Char('.');
    }
    if (erro == QLatin1String("certificado_outro_cnpj")) {
        const QString documento = textoDe(resposta, QStringLiteral("documento_do_certificado"));
        return QStringLiteral("O certificado é de outro CNPJ")
               + (documento.isEmpty() ? QString() : QStringLiteral(" (") + documento + QLatin1Char(')'))
               + QStringLiteral(". Na conta da empresa, o certificado tem que ser do CNPJ da empresa.");
    }
    if (erro == QLatin1String("limite_contas"))
        return QStringLiteral("Limite de contas com baixa automática atingido (%1). Desative uma antes de cadastrar outra.")
            .arg(inteiro(resposta, QStringLiteral("limite"), 0));
    if (erro == QLatin1String("codigo_incorreto")) {
        const int restantes = inteiro(resposta, QStringLiteral("tentativas_restantes"), -1);
        if (restantes < 0)
            return QStringLiteral("Código incorreto.");
        return QStringLiteral("Código incorreto. Tentativas restantes: %1.").arg(restantes);
    }
    if (erro == QLatin1String("banco_recusou"))
        return comDetalhe(QStringLiteral("O banco recusou a operação."), detalhes);
    if (erro == QLatin1String("escopo_perigoso")) {
        QStringList escopos;
        const QJsonArray lista = resposta.value(QStringLiteral("escopos")).toArray();
        for (const QJsonValue &e : lista)
            escopos << e.toVariant().toString();
        return QStringLiteral("O aplicativo no portal do banco tem permissões que movem dinheiro (")
               + escopos.join(QStringLiteral(", "))
               + QStringLiteral("). Crie o aplicativo só com: cob.read, cob.write, pix.read, webhook.read e webhook.write.");
    }
    for (const FraseFixa &f : kFrases)
        if (erro == QLatin1String(f.erro))
            return QString::fromUtf8(f.frase);
    return QString();
}

// A chave em base64 decodificada; o que não é do alfabeto base64 (quebras de linha, espaços) é pulado
QByteArray bytesDaChave(const QString &chaveBase64)
{
    const QByteArray latin1 = chaveBase64.toLatin1();
    QByteArray limpo;
    limpo.reserve(latin1.size());
    for (const char c : latin1)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')
            limpo.append(c);
    return QByteArray::fromBase64(limpo);
}

// Escreve o texto como cadeia JSON (as mesmas trocas do QJsonDocument compacto) no fim de `saida`, que já
// tem espaço reservado: nenhuma realocação deixa pedaço do segredo para trás
void escreverCadeia(QByteArray &saida, QStringView texto)
{
    static const char hexa[] = "0123456789abcdef";
    saida.append('"');
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t u = texto.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < texto.size() && QChar::isLowSurrogate(texto.at(i + 1).unicode())) {
            u = QChar::surrogateToUcs4(char16_t(u), texto.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(u)) {
            u = QChar::ReplacementCharacter;
        }
        if (u < 0x80) {
            const char c = char(u);
            switch (c) {
            case '"': saida.append("\\\"", 2); break;
            case '\\': saida.append("\\\\", 2); break;
            case '\b': saida.append("\\b", 2); break;
            case '\f': saida.append("\\f", 2); break;
            case '\n': saida.append("\\n", 2); break;
            case '\r': saida.append("\\r", 2); break;
            case '\t': saida.append("\\t", 2); break;
            default:
                if (u < 0x20) {
                    const char esc[] = {'\\', 'u', '0', '0', hexa[(u >> 4) & 0xf], hexa[u & 0xf]};
                    saida.append(esc, 6);
                } else {
                    saida.append(c);
                }
            }
        } else if (u < 0x800) {
            saida.append(char(0xc0 | (u >> 6)));
            saida.append(char(0x80 | (u & 0x3f)));
        } else if (u < 0x10000) {
            saida.append(char(0xe0 | (u >> 12)));
            saida.append(char(0x80 | ((u >> 6) & 0x3f)));
            saida.append(char(0x80 | (u & 0x3f)));
        } else {
            saida.append(char(0xf0 | (u >> 18)));
            saida.append(char(0x80 | ((u >> 12) & 0x3f)));
            saida.append(char(0x80 | ((u >> 6) & 0x3f)));
            saida.append(char(0x80 | (u & 0x3f)));
        }
    }
    saida.append('"');
}

// O JSON compacto das credenciais ({"pfx_base64", "senha", "token_sandbox"}, nessa ordem, cada um só quando
// vale), escrito direto num buffer do tamanho certo. Um QJsonObject guardaria cópias que não se apagam (o
// armazenamento dele e o buffer que cresce na serialização); aqui o único lugar com o segredo é o buffer
// devolvido, e a base64 do certificado é apagada logo depois de copiada.
QByteArray textoDasCredenciais(const QByteArray &certificado, const QString &senha, const QString &token)
{
    QByteArray base64;
    if (!certificado.isEmpty())
        base64 = certificado.toBase64();
    // cada unidade UTF-16 vira no máximo 6 bytes ("\u001f"); as chaves, aspas e vírgulas cabem em 64
    QByteArray saida;
    saida.reserve(64 + base64.size() + 6 * (senha.size() + token.size()));
    const char *inicio = saida.constData();
    saida.append('{');
    if (!certificado.isEmpty()) {
        saida.append("\"pfx_base64\":\"");
        saida.append(base64);
        saida.append("\",\"senha\":");
        escreverCadeia(saida, senha);
    }
    if (!token.isEmpty()) {
        if (!certificado.isEmpty())
            saida.append(',');
        saida.append("\"token_sandbox\":");
        escreverCadeia(saida, token);
    }
    saida.append('}');
    apagar(base64);
    Q_ASSERT(saida.constData() == inicio);
    Q_UNUSED(inicio);
    return saida;
}

// O texto das credenciais enquanto a chave do servidor não chega: apagado no fim, em qualquer caminho,
// também quando a resposta nunca vem e a função de resposta é descartada
struct TextoPendente
{
    QByteArray texto;
    ~TextoPendente() { apagar(texto); }
};

QString mensagemDaChaveNaoConferida()
{
    return QStringLiteral("Não foi possível conferir a chave do servidor. Nada foi enviado.\n\nSe o problema continuar, "
                          "atualize o %1 ou fale com o suporte.")
        .arg(nomeDoPrograma());
}

// Pede a chave do serviço, confere a impressão digital, sela o texto e manda o corpo com o selo
void selarEEnviar(QNetworkAccessManager *rede, const QByteArray &verbo, const QString &caminho, const QJsonObject &corpo,
                  QByteArray texto, Fim fim)
{
    auto pendente = std::make_shared<TextoPendente>();
    pendente->texto = std::move(texto);
    QPointer<QNetworkAccessManager> guardaRede(rede);
    repassar(rede, "GET", QStringLiteral("/v1/recebimentos/chave-publica"), nullptr,
             [guardaRede, verbo, caminho, corpo, pendente, fim = std::move(fim)](
                 int status, const QJsonObject &resposta, const QString &erroRede) mutable {
                 if (status != 200) {
                     apagar(pendente->texto);
                     if (fim) {
                         Resultado r = resultadoDe(status, resposta, erroRede);
                         if (r.ok) { // 2xx que não é 200: a chave não veio
                             r.ok = false;
                             r.erro = textoDe(resposta, QStringLiteral("erro"));
                             r.mensagem = mensagemDeErro(status, resposta, erroRede);
                         }
                         fim(r);
                     }
                     return;
                 }
                 const QString chave = resposta.value(QStringLiteral("chave_publica")).toString();
                 if (!impressaoAceita(impressaoDigital(chave))) {
                     apagar(pendente->texto);
                     if (fim)
                         fim(falhaPropria(200, QStringLiteral("chave_nao_conferida"), mensagemDaChaveNaoConferida()));
                     return;
                 }
                 QString erroSelo;
                 const QString selado = selar(bytesDaChave(chave), std::move(pendente->texto), &erroSelo);
                 apagar(pendente->texto);
                 if (selado.isEmpty()) {
                     if (fim)
                         fim(falhaPropria(0, QStringLiteral("falha_selo"), erroSelo));
                     return;
                 }
                 QJsonObject envio = corpo;
                 envio.insert(QStringLiteral("credenciais_seladas"), selado);
                 chamar(guardaRede.data(), verbo, caminho, &envio, std::move(fim));
             });
}

// Apaga `n` unidades a partir de `p` com o apagador da libsodium (que o compilador não tira)
template <class T>
void zerar(const T *p, qsizetype n)
{
    if (p && n > 0)
        sodium_memzero(const_cast<T *>(p), size_t(n) * sizeof(T));
}

} // namespace

void configurar(const Programa &p) { programa() = p; }

void listarBancos(QNetworkAccessManager *rede, Fim fim)
{
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/bancos"), nullptr, std::move(fim));
}

void listarContas(QNetworkAccessManager *rede, const QString &ambiente, Fim fim)
{
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/contas?ambiente=") + ambiente, nullptr, std::move(fim));
}

void enviarConta(QNetworkAccessManager *rede, const QString &contaId, const QString &ambiente, bool daEmpresa,
                 const QString &apelido, const QString &banco, const QString &clientId, const QString &chavePix,
                 QByteArray certificado, QString senha, QString tokenSandbox, Fim fim)
{
    QJsonObject corpo{{QStringLiteral("banco"), banco},
                      {QStringLiteral("client_id"), clientId},
                      {QStringLiteral("chave_pix"), chavePix}};
    const QString nome = apelido.trimmed().left(40);
    if (!nome.isEmpty())
        corpo.insert(QStringLiteral("apelido"), nome);
    const bool nova = contaId.isEmpty();
    if (nova) {
        corpo.insert(QStringLiteral("ambiente"), ambiente);
        corpo.insert(QStringLiteral("da_empresa"), daEmpresa);
    }
    QByteArray texto = textoDasCredenciais(certificado, senha, tokenSandbox);
    // daqui em diante só o texto tem o segredo (e ele viaja até a resposta da chave)
    apagar(certificado);
    apagar(senha);
    apagar(tokenSandbox);
    selarEEnviar(rede, nova ? QByteArrayLiteral("POST") : QByteArrayLiteral("PUT"),
                 nova ? QStringLiteral("/v1/recebimentos/contas") : QStringLiteral("/v1/recebimentos/contas/") + contaId,
                 corpo, std::move(texto), std::move(fim));
}

void mudarApelido(QNetworkAccessManager *rede, const QString &contaId, const QString &apelido, Fim fim)
{
    const QJsonObject corpo{{QStringLiteral("apelido"), apelido.trimmed().left(40)}};
    chamar(rede, "PATCH", QStringLiteral("/v1/recebimentos/contas/") + contaId, &corpo, std::move(fim));
}

void confirmarConta(QNetworkAccessManager *rede, const QString &contaId, const QString &codigo, Fim fim)
{
    const QJsonObject corpo{{QStringLiteral("codigo"), codigo.trimmed()}};
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/contas/") + contaId + QStringLiteral("/confirmar"), &corpo,
           std::move(fim));
}

void desativarConta(QNetworkAccessManager *rede, const QString &contaId, Fim fim)
{
    chamar(rede, "DELETE", QStringLiteral("/v1/recebimentos/contas/") + contaId, nullptr, std::move(fim));
}

void criarCobranca(QNetworkAccessManager *rede, qint64 valorCentavos, const QString &referencia,
                   const QString &competencia, const QString &idempotencia, const QString &contaId, Fim fim,
                   const QJsonObject &encargos)
{
    QJsonObject ref{{QStringLiteral("id_paciente"), referencia}};
    if (!competencia.isEmpty())
        ref.insert(QStringLiteral("competencia"), competencia);
    QJsonObject corpo{{QStringLiteral("valor_centavos"), valorCentavos},
                      {QStringLiteral("referencia"), ref},
                      {QStringLiteral("idempotencia"), idempotencia},
                      {QStringLiteral("conta_id"), contaId}};
    if (!encargos.isEmpty())
        corpo.insert(QStringLiteral("encargos"), encargos);
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/cobrancas"), &corpo, std::move(fim));
}

void consultarCobranca(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim)
{
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/cobrancas/") + cobrancaId, nullptr, std::move(fim));
}

void cancelarCobranca(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim)
{
    chamar(rede, "DELETE", QStringLiteral("/v1/recebimentos/cobrancas/") + cobrancaId, nullptr, std::move(fim));
}

void buscarPagamentos(QNetworkAccessManager *rede, const QString &desde, Fim fim)
{
    QUrlQuery consulta;
    consulta.addQueryItem(QStringLiteral("desde"), desde);
    chamar(rede, "GET", QStringLiteral("/v1/recebimentos/pagamentos?") + consulta.toString(QUrl::FullyEncoded),
           nullptr, std::move(fim));
}

void simuladoPagar(QNetworkAccessManager *rede, const QString &cobrancaId, Fim fim)
{
    const QJsonObject corpo;
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/simulado/pagar/") + cobrancaId, &corpo, std::move(fim));
}

void simuladoDevolver(QNetworkAccessManager *rede, const QString &cobrancaId, qint64 valorCentavos, Fim fim)
{
    const QJsonObject corpo{{QStringLiteral("valor_centavos"), valorCentavos}};
    chamar(rede, "POST", QStringLiteral("/v1/recebimentos/simulado/devolver/") + cobrancaId, &corpo, std::move(fim));
}

QString textoDoId(const QJsonValue &v) { return OndrelJson::texto(v); }

QString novaIdempotencia() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString mensagemDeErro(int status, const QJsonObject &resposta, const QString &erroRede)
{
    if (const QString recusa = OndrelHttp::recusaPorTamanho(erroRede); status == 0 && !recusa.isEmpty())
        return recusa;
    if (status == 0)
        return QStringLiteral("Sem conexão com o servidor do %1 (%2).").arg(nomeDoPrograma(), erroRede);
    const QString erro = textoDe(resposta, QStringLiteral("erro"));
    const QString detalhes = textoDe(resposta, QStringLiteral("detalhes"));
    if (status == 401 || erro == QLatin1String("roraz_ivarodo"))
        return QStringLiteral("O servidor do %1 não reconheceu este computador: sem um token da API web aceito, este "
                              "computador não tem acesso ao servidor.")
            .arg(nomeDoPrograma());
    if (programa().textoDoErro) {
        const QString proprio = programa().textoDoErro(status, resposta);
        if (!proprio.isEmpty())
            return proprio;
    }
    const QString daTabela = fraseDaTabela(status, erro, detalhes, resposta);
    if (!daTabela.isEmpty())
        return daTabela;
    return comDetalhe(QStringLiteral("Erro no servidor (código %1).").arg(status), detalhes);
}

QString impressaoDigital(const QString &chaveBase64)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytesDaChave(chaveBase64), QCryptographicHash::Sha256).toHex());
}

bool impressaoAceita(const QString &impressao)
{
    for (const QString &aceita : programa().impressoesAceitas)
        if (!aceita.isEmpty() && aceita.compare(impressao, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString selar(const QByteArray &chavePublica, QByteArray texto, QString *erro)
{
    auto falhar = [&](const QString &motivo) {
        apagar(texto);
        if (erro)
            *erro = motivo;
        return QString();
    };
    if (sodium_init() < 0)
        return falhar(QStringLiteral("Falha ao iniciar a criptografia (libsodium)."));
    if (chavePublica.size() != qsizetype(crypto_box_PUBLICKEYBYTES))
        return falhar(QStringLiteral("Chave do servidor com tamanho inválido."));
    QByteArray caixa(texto.size() + qsizetype(crypto_box_SEALBYTES), '\0');
    const int r = crypto_box_seal(reinterpret_cast<unsigned char *>(caixa.data()),
                                  reinterpret_cast<const unsigned char *>(texto.constData()),
                                  static_cast<unsigned long long>(texto.size()),
                                  reinterpret_cast<const unsigned char *>(chavePublica.constData()));
    apagar(texto);
    if (r != 0)
        return falhar(QStringLiteral("Falha ao selar o certificado."));
    return QString::fromLatin1(caixa.toBase64());
}

// O Qt divide os dados entre as cópias (QByteArray, QString): escrever por uma delas separaria a cópia e o
// segredo ficaria na de quem chamou. Aqui se escreve direto no bloco dividido, sem separar, o bloco inteiro
// (também a folga antes e depois do texto). Dados de literal ou de fromRawData (o bloco não é do Qt, pode
// ser memória só de leitura) não são tocados: a variável só é esvaziada.
void apagar(QByteArray &bytes)
{
    const auto &d = bytes.data_ptr();
    if (d.isMutable())
        zerar(bytes.constData() - d.freeSpaceAtBegin(), d.constAllocatedCapacity());
    bytes.clear();
}

void apagar(QString &texto)
{
    const auto &d = std::as_const(texto).data_ptr();
    if (d.isMutable()) {
        const QChar *p = texto.unicode();
        zerar(p - d.freeSpaceAtBegin(), d.freeSpaceAtBegin());
        QChar *escrever = const_cast<QChar *>(p);
        for (qsizetype i = 0; i < texto.size(); ++i)
            escrever[i] = QLatin1Char(' ');
        // a folga do fim com zeros: quem divide o dado continua com o texto terminado em zero
        zerar(p + texto.size(), d.freeSpaceAtEnd());
    }
    texto.clear();
}

} // namespace OndrelRecebimentos
