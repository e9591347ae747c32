#pragma once

#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// Assinatura eletrônica dos documentos guardados, pela Autentique: a chave (token) e o modo de teste
// deste computador, quem assina cada documento, o cliente do serviço, o acompanhamento dos pedidos
// que aguardam (com a cópia assinada guardada ao lado do documento) e os diálogos.
namespace Assinatura {

// --- Configuração deste computador (nada disto vai para o banco, a rede ou o backup) ---

// A chave do serviço, aparada; vazio quando não há. Lida do cofre de credenciais; uma chave que
// ainda esteja nas configurações do usuário vai para o cofre quando ele aceita, e sai de lá.
QString token();
// Grava a chave aparada (no cofre; sem cofre, nas configurações do usuário, legíveis só por ele);
// vazio apaga a chave. Falso quando não gravou (o cofre recusou, as configurações não se escrevem),
// com a frase em *erro; a chave guardada antes continua a que vale
bool salvarToken(const QString &token, QString *erro = nullptr);
// O modo de teste do serviço (gratuito, o documento não vale); verdadeiro quando nunca foi gravado
bool modoTeste();
void salvarModoTeste(bool teste);
// Há chave neste computador
bool configurada();

// O endereço da API do serviço: TARVELO_ASSINATURA quando definida, senão o de fábrica (HTTPS)
QString enderecoDoServico();
// O site público do serviço mostrado no diálogo da chave: TARVELO_ASSINATURA_SITE, senão o de fábrica
QString enderecoDoSite();
// Onde a chave fica no cofre de credenciais
QString servicoNoCofre();
QString contaNoCofre();
// Para os testes: quem grava a chave no cofre (sem função, o cofre do sistema)
using GravarNoCofre = std::function<bool(const QString &servico, const QString &conta, const QString &valor, bool *semCofre)>;
void usarGravacaoNoCofre(GravarNoCofre gravar);

// --- Quem assina ---

struct Signatario
{
    int idPessoa = 0; // 0 para a própria imobiliária
    QString papel;    // "Locador", "Locatário", "Fiador", "Testemunha" ...
    QString nome;
    QString email;
    QString celular;          // como foi cadastrado; vira internacional só no envio
    bool porWhatsApp = false; // convite pelo WhatsApp (senão por e-mail)
    bool assina = true;       // falso: fica na lista mas não vai ao serviço
};

// A pessoa do cadastro com o papel dado (e-mail ganha do celular)
Signatario daPessoa(int idPessoa, const QString &papel);
// Os signatários sugeridos para o registro do documento ("contrato", "venda", "pessoa", "repasse"),
// cada pessoa uma vez, e a imobiliária por último
QList<Signatario> sugeridos(const QString &contexto, qint64 idRegistro);
// Custo estimado do envio em reais: 0,06 o documento + 0,12 por WhatsApp ou 0,013 por e-mail de quem assina
double custoEstimado(const QList<Signatario> &lista);

// --- O estado dos pedidos ---

// O estado do último pedido de assinatura de um documento guardado
struct Situacao
{
    qint64 id = 0;
    QString situacao; // 'aguardando', 'assinado', 'recusado', 'erro'; vazio sem pedido
    int assinados = 0;
    int total = 0;
    bool teste = false;
    // "✅ Assinado", "⏳ Aguardando 1 de 2" ... (" (teste)" no modo de teste); vazio sem pedido
    QString texto() const;
};

// O último pedido (maior id) em que o documento é o enviado ou a cópia assinada
Situacao situacaoDoDocumento(qint64 idDocumento);

// "yyyy-MM-dd HH:mm:ss" de agora, hora local: a forma das datas de assinaturas
QString agoraTexto();

// --- Diálogos ---

// Manda o documento para assinar; verdadeiro quando o serviço aceitou e o pedido foi anotado
bool enviarDialogo(QWidget *pai, qint64 idDocumento);
// O diálogo da chave do serviço e do modo de teste
void configurar(QWidget *pai);

// --- Cliente do serviço ---

// Cada conclusão é chamada uma vez, sempre depois de a chamada voltar, e nunca depois de o
// cliente ser destruído (ele leva junto o gerenciador de rede e os pedidos em andamento).
class Cliente : public QObject
{
    Q_OBJECT
public:
    using Conclusao = std::function<void(bool ok, const QString &texto)>;
    using FimDaConferencia = std::function<void(int assinados, const QString &texto)>;

    explicit Cliente(QObject *pai = nullptr);
    ~Cliente() override;

    // O pedido ao endpoint GraphQL com a chave dada (POST, 60 s)
    static QNetworkRequest requisicaoGraphQL(const QString &token);
    // {"query": ..., "variables": ...} compacto; "variables" só quando tem chaves
    static QByteArray corpoGraphQL(const QString &consulta, const QJsonObject &variaveis = QJsonObject());
    // O celular em forma internacional (+55...), vazio sem dígitos
    static QString telefoneInternacional(const QString &celular);
    // O texto em português de uma resposta sem os dados esperados
    static QString textoDoErro(QNetworkReply *resposta, const QJsonObject &objeto);
    // O texto de erro de uma resposta dado o status HTTP (0 sem resposta), o objeto e o erro de rede
    static QString textoDoErro(int status, const QJsonObject &objeto, const QString &erroDeRede);
    // O nome do arquivo como vai no cabeçalho da parte "file": sem quebras nem caracteres de
    // controle, aspas viram apóstrofo
    static QString nomeNoCabecalho(const QString &nomeArquivo);

    // Confere uma chave (não a guardada): "Conta: nome (e-mail)" ou o texto do erro
    void conferirChave(const QString &token, Conclusao fim);
    // Cria o documento no serviço com quem assina e anota o pedido em assinaturas
    void enviar(qint64 idDocumento, const QList<Signatario> &lista, const QString &mensagem, Conclusao fim);

    // Confere os pedidos que aguardam (idDocumento 0 = todos), um de cada vez, e chama a conclusão
    // uma vez com quantos foram assinados nesta passada e as linhas do que aconteceu
    void conferirPendentes(FimDaConferencia fim, qint64 idDocumento = 0);
    // Um passo da conferência: o primeiro id, e segue com o resto (sem id que sobre, conclui na hora)
    void conferirUma(QList<long long> ids, int contagem, QList<QString> linhas, FimDaConferencia fim);

    // O arquivo assinado pode ir com a chave? Só para a origem (esquema, máquina, porta) do serviço.
    static bool mesmaOrigemDoServico(const QUrl &endereco);
    // Um endereço de fora da origem do serviço só é buscado por HTTPS
    static bool podeBuscar(const QUrl &endereco);

private:
    void baixarAssinado(const QUrl &endereco, int saltos, std::function<void(const QByteArray &, const QString &)> fim);
    // A resposta lida enquanto chega, até o limite (uma resposta do GraphQL, ou o PDF assinado)
    static QNetworkReply *acompanhada(QNetworkReply *r, qint64 limite = kLimiteDaResposta);
    // O objeto da resposta; vazio também quando ela caiu no meio (o pedaço que chegou não vale)
    static QJsonObject objetoDaResposta(QNetworkReply *r);

    static constexpr qint64 kLimiteDaResposta = 4 * 1024 * 1024;

    QNetworkAccessManager *m_rede;
};

// Confere os pedidos que aguardam: 90 s depois e a cada 30 minutos, com timer e cliente filhos
// do pai (a janela principal); só com chave, no computador que faz as tarefas da imobiliária e
// quando algum pedido aguarda
void iniciarAcompanhamento(QObject *pai);

} // namespace Assinatura
