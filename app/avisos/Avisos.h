#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// Avisos automáticos: lembretes antes do vencimento e cobranças dos atrasados, por e-mail e WhatsApp, pela
// API web da Ondrel Tec. Quem decide o que sai (a regra do vencimento), a passada que manda um por vez e
// registra cada tentativa, e o registro lido de volta para reenviar. Todo o SQL dos avisos fica aqui.
namespace Avisos {

struct Config
{
    bool ativo = true;
    int diasLembrete = 3; // 0 = sem lembretes
    int diasCobranca = 7; // 0 = sem cobranças
};

// Um aviso a uma pessoa por um grupo do livro ("C-" + contrato ou "U-" + cota) e um mês
struct Item
{
    QString tipo; // "lembrete" ou "cobranca"
    QString referencia;
    QString competencia;
    int idPessoa = 0;
    QString nome;
    QString email;
    QString whatsapp; // já pelo numeroWhatsApp; vazio quando não serve
    bool porEmail = false;
    bool porWhatsApp = false;
    QString assunto; // "aluguel" ou "condominio"
    QString imovel;
    QDate vencimento;
    double valor = 0.0;
};

// Por que uma tentativa não saiu. Vai gravada com ela (avisos_log.causa, pelo código) para o histórico dizer
// o motivo de cada falha e a checagem diária juntar as falhas iguais; as linhas gravadas antes de haver a
// causa ficam sem ela (Nenhuma) e mostram o detalhe que guardaram.
enum class Causa {
    Nenhuma,
    SemCadastro,            // este computador não tem o token da API: a imobiliária não está cadastrada nele
    AcessoRecusado,         // o servidor não aceitou o token ou a conta
    SemConexao,             // o servidor não respondeu (internet fora, servidor inalcançável)
    ServidorOcupado,        // fora do ar, ocupado ou ainda processando: tenta de novo depois
    WhatsAppNaoConfigurado, // o WhatsApp da imobiliária não está configurado no servidor
    Recusado,               // o servidor recusou este aviso (o texto dele fica no detalhe)
};

// O código gravado ("sem_cadastro", ...); vazio para Nenhuma
QString codigoDaCausa(Causa causa);
// Um código que não se conhece (ou vazio) dá Nenhuma
Causa causaDoCodigo(const QString &codigo);
// O motivo em poucas palavras, como o histórico e a checagem diária o mostram
QString nomeDaCausa(Causa causa);
// O que o usuário faz para a causa passar (vazio quando basta esperar ou o texto do servidor diz)
QString comoResolver(Causa causa);
// O resultado de uma falha como o histórico mostra: a causa da conta sem acesso dita inteira (o que é e o
// que fazer, sem o código que o servidor ou este computador deu); as outras causas seguidas do detalhe
// gravado; a linha sem causa, só o detalhe
QString textoDaFalha(Causa causa, const QString &detalhe);
// A causa de um pedido que falhou, pelas mesmas regras da passada; comToken: havia token neste computador
Causa causaDaFalha(int status, const QJsonObject &resposta, bool comToken);

// Uma tentativa registrada, como o histórico a mostra
struct Registro
{
    QString dataHora; // "yyyy-MM-dd HH:mm:ss"
    QString tipo;
    QString canal; // "email" ou "whatsapp"
    QString referencia;
    QString competencia;
    QString nome; // o nome atual da pessoa (vazio quando ela não existe mais)
    QString destino;
    QString detalhe;
    double valor = 0.0;
    bool sucesso = false;
    int idPessoa = 0;
    Causa causa = Causa::Nenhuma; // só nas falhas gravadas com a causa
};

struct Problema
{
    Registro registro;
    bool podeMandar = false;
    Item item;      // o aviso refeito, quando podeMandar
    QString motivo; // por que não dá para mandar de novo
};

struct Falhado
{
    Item item;
    QString quando; // "dd/MM/yyyy HH'h'mm"
    QString detalhe;
    Causa causa = Causa::Nenhuma;
    QString dataHora; // a hora gravada, "yyyy-MM-dd HH:mm:ss"
};

// As falhas de um mesmo motivo, para a checagem diária dizer por que não saíram
struct MotivoDasFalhas
{
    Causa causa = Causa::Nenhuma;
    QString texto; // nomeDaCausa; numa recusa e nas linhas antigas, sem a causa, o detalhe gravado
    int quantos = 0;
    // O motivo ainda vale para todas elas: mandar de novo agora falharia igual
    bool persiste = false;
    QString resolver; // o que fazer antes de mandar de novo (só quando persiste)
    bool impedeTudo = false; // quando persiste, nenhum aviso sai (nem os que estão na vez)
};

// --- Configuração e regra do vencimento ---
Config config();
// Grava as três chaves (os dias presos em 0..15 e 0..30); falso com o texto do banco em *erro
bool salvarConfig(const Config &config, QString *erro = nullptr);
// O que vence em hoje: lembretes e cobranças (não olha "ativo")
QList<Item> pendentes(const QDate &hoje);
// Vazio quando os avisos podem sair agora; senão a frase do porquê
QString impedimento(bool manual);
// O número para mandar WhatsApp a partir do celular do cadastro; vazio quando não serve. Só os dígitos
// contam: com "+" na frente, 55 e 12 ou 13 dígitos vão como estão, senão "+" e os dígitos (8 a 15); sem
// "+", 10 ou 11 dígitos ganham o 55 do Brasil, mais que isso vão como estão, menos não serve.
QString numeroWhatsApp(const QString &celular);

// O relógio dos avisos (a hora do impedimento, o dia da regra e da checagem diária); os testes trocam.
// Vazio volta ao relógio do sistema.
void definirRelogio(std::function<QDateTime()> relogio);
QDateTime agora();

// --- A passada ---
using AoTerminar = std::function<void(int enviados, int falhas)>;
// Uma passada sobre o que vence hoje; automática (manual falso) só sai entre 7h e 20h59.
// aoTerminar (pode ser vazio) recebe enviados e falhas, uma vez.
void rodar(AoTerminar aoTerminar, bool manual);
// Manda à mão os itens escolhidos (sem a janela de horário); exige o nível 2 em "cobrancas"
void enviar(const QList<Item> &itens, AoTerminar aoTerminar);
bool rodando();
// O texto para o usuário de um pedido de aviso que falhou (também o do diálogo de teste)
QString mensagemDeErro(int status, const QJsonObject &resposta, const QString &erroRede);

// --- O registro ---
QList<Registro> historico(int limite);
QList<Problema> problemas(int dias);
bool avisoParaMandarDeNovo(const Registro &registro, Item *item, QString *motivo);
QList<Falhado> falhadosParaMandar(const QList<Item> &pendentes, int dias);
// As falhas juntadas pelo motivo (as recusas e as linhas sem a causa, pelo detalhe), os mais frequentes
// primeiro (no empate, na ordem em que aparecem). Uma causa persiste quando o que a causou continua: sem
// token ainda (SemCadastro), nada saiu desde a falha (AcessoRecusado), nenhum WhatsApp saiu desde ela
// (WhatsAppNaoConfigurado). Falta de conexão, servidor ocupado e recusas não persistem: vale tentar de novo.
QList<MotivoDasFalhas> motivosDasFalhas(const QList<Falhado> &falhas);

} // namespace Avisos
