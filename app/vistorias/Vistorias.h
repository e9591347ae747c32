#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QRectF;
class QWidget;

// As vistorias dos contratos de locação (entrada, saída, intermediária): o cabeçalho, os cômodos com
// os itens, as fotos de cada cômodo, a comparação da saída com a entrada, os reparos que vão para o
// acerto da rescisão e os laudos. Operações sobre o banco padrão, sem estado próprio; o celular do
// vistoriador (VistoriaCampo) também só escreve por aqui.
namespace Vistorias {

// --- Registros ---

// Uma vistoria (linha de vistorias)
struct Vistoria
{
    int id = 0;
    int idContrato = 0;
    QString tipo = QStringLiteral("entrada"); // "entrada", "saida" ou "intermediaria"
    QDate data;                               // nula quando a coluna está vazia ou não se lê
    QString vistoriador;
    QString acompanhante;
    QString leituraAgua;
    QString leituraLuz;
    QString leituraGas;
    QString chaves;
    QString observacoes;
    int idBase = 0; // a vistoria de que esta foi copiada e com que se compara; 0 = nenhuma
    bool concluida = false;
    int idDocComparativo = 0; // o laudo comparativo emitido; 0 = nenhum
};

// Um item de um cômodo (linha de vistoria_itens)
struct Item
{
    int id = 0;
    QString nome;
    QString estado; // código do estado; vazio = ainda não avaliado
    QString observacao;
    double valorReparo = 0; // em reais
};

// Um cômodo com os seus itens, na ordem do cômodo
struct Comodo
{
    int id = 0;
    QString nome;
    QList<Item> itens;
};

// Um item pior que na vistoria base, ou com valor de reparo
struct ItemPiorado
{
    QString comodo;
    QString item;
    QString estadoBase; // vazio sem base ou sem item igual nela
    QString estado;
    QString observacao;
    double valorReparo = 0;
};

// As contas de uma vistoria de saída
struct ResumoSaida
{
    int pontos = 0;       // fotos da entrada (cada uma é um ponto)
    int iguais = 0;       // pontos com a foto da saída julgados "igual"
    int mudaram = 0;      // pontos com a foto da saída julgados "mudou"
    int semAvaliar = 0;   // pontos com a foto da saída ainda sem julgamento
    int semFotoSaida = 0; // pontos sem a foto da saída
    int itensPiores = 0;
    double reparos = 0; // os reparos de todos os pontos mais os dos itens listados

    // A linha do resumo ("✅ Entregue no mesmo estado da entrada.", "⚠️ ... Reparos: ... Falta: ...")
    QString texto() const;
};

// Um ponto da comparação: a foto da entrada e a da saída tirada do mesmo lugar
struct Par
{
    int ponto = 0; // número corrido, de 1, na ordem da lista
    QString comodo; // nome do cômodo da entrada
    int idComodoSaida = 0; // o cômodo da saída de mesmo nome (o primeiro); 0 = nenhum
    QString fotoEntrada;
    QString fotoSaida; // vazio = o ponto não tem foto da saída
    QString resultado; // vazio (não avaliado), "igual" ou "mudou"
    QString observacao;
    double valorReparo = 0;
    double semelhanca = -1; // 0 a 1; -1 = não medida
};

// Uma linha de reparo para o acerto de saída: "Reparo: ..." e o valor em reais
struct Reparo
{
    QString texto;
    double valor = 0;
};

// Um valor de reparo só conta (é listado, somado, levado ao acerto) acima disto
constexpr double kReparoMinimo = 0.004;

// --- Vocabulário ---

// Os estados dos itens, na ordem: ("", "—"), ("novo", "Novo"), ("bom", "Bom"), ("regular", "Regular"),
// ("ruim", "Ruim"), ("nao_tem", "Não tem")
QList<QPair<QString, QString>> estados();
// O rótulo do estado; um código que não é da lista volta como veio
QString nomeDoEstado(const QString &codigo);
// "Saída", "Intermediária" ou "Entrada" (para qualquer outro código)
QString nomeDoTipo(const QString &tipo);
// 4 novo, 3 bom, 2 regular, 1 ruim, 0 o resto
int nota(const QString &estado);

// --- Vistorias, cabeçalho, itens ---
// Toda gravação de vistoria (cabeçalho, cômodos, itens, fotos, pares, laudos) confere antes o nível do
// usuário em contratos, dono das vistorias: falso (ou 0, ou vazio) com a recusa em *erro.

// As vistorias do contrato por data (como texto) e id; vazia quando não há ou a consulta falha
QList<Vistoria> doContrato(int idContrato);
// A vistoria; sem a linha, o registro com os valores de partida (id 0, "entrada", data nula)
Vistoria carregar(int idVistoria);
// Os cômodos por ordem e id, cada um com os itens por ordem e id
QList<Comodo> comodos(int idVistoria);
// Falso com o motivo em *erro; também quando o item não existe mais (tirado, talvez em outro computador)
bool salvarItem(const Item &item, QString *erro = nullptr);
bool salvarCabecalho(const Vistoria &vistoria, QString *erro = nullptr);
// Apaga itens, cômodos, fotos, pares e a vistoria numa transação; os arquivos das fotos só depois
// de confirmada. Exige o nível de excluir em contratos.
bool excluir(int idVistoria, QString *erro = nullptr);

// --- Criação, cômodos e itens ---

// Vistoria nova do contrato: a de saída copia a última de entrada (a base); as outras, ou a saída
// de um contrato sem vistoria, saem do imóvel. Tudo numa transação; 0 com o erro quando falha.
// Exige o nível de alterar em contratos.
int criar(int idContrato, const QString &tipo, QString *erro = nullptr);
// O cômodo novo (por último), com os itens padrão do seu tipo quando pedidos; 0 quando falha
int acrescentarComodo(int idVistoria, const QString &nome, bool itensPadrao, QString *erro = nullptr);
// O item novo (por último no cômodo); 0 quando falha
int acrescentarItem(int idComodo, const QString &nome, QString *erro = nullptr);
bool renomearComodo(int idComodo, const QString &nome, QString *erro = nullptr);
// Itens, fotos e o cômodo numa transação; os arquivos das fotos só depois de confirmada
bool excluirComodo(int idComodo, QString *erro = nullptr);
// -1 sobe, +1 desce; falso quando não há para onde ir
bool moverComodo(int idComodo, int deslocamento, QString *erro = nullptr);
bool excluirItem(int idItem, QString *erro = nullptr);
// Os itens padrão de um cômodo pelo começo do nome
QStringList itensPadrao(const QString &nomeComodo);
// Os cômodos de uma vistoria nova pelo tipo base do imóvel e as contagens (quartos, suítes, banheiros, vagas)
QStringList comodosPadrao(const QString &tipoBase, int quartos, int suites, int banheiros, int vagas);

// --- Fotos ---

// data da pasta de dados + "/db/vistorias/" + id (não cria a pasta)
QString pastaDasFotos(int idVistoria);
// A cópia grande ("-g.jpg") ou a pequena ("-m.jpg")
QString arquivoFoto(int idVistoria, const QString &idFoto, bool grande);
// As fotos do cômodo por ordem e hora; vazia quando não há ou a consulta falha
QStringList fotosDoComodo(int idVistoria, int idComodo);
// A linha e os dois arquivos; verdadeiro quando o comando rodou
bool removerFoto(int idVistoria, const QString &idFoto, QString *erro = nullptr);
// Por que uma foto não entrou: a imagem que não se lê, a repetida e o cômodo que não é da vistoria não
// entram nunca; a gravação que falhou (banco, disco, permissão) pode entrar numa próxima vez
enum class FalhaDaFoto { Nenhuma, NaoAbre, Repetida, OutroComodo, Gravacao };
// Importa a imagem em pé, em duas cópias JPEG sem metadados; o id da foto (16 dígitos hexadecimais do
// SHA-256 da cópia grande), ou vazio com o erro ("Esta foto já está na vistoria." quando repetida) e,
// em *falha, o tipo da falha
QString acrescentarFoto(int idVistoria, int idComodo, const QString &arquivo, QString *erro = nullptr,
                        FalhaDaFoto *falha = nullptr);

// --- Itens piores, reparos, resumo ---

// O estado do primeiro item de mesmo nome, no primeiro cômodo de mesmo nome da base (ordem dos
// cômodos e dos itens); vazio quando não há
QString estadoNaBase(int idBase, const QString &comodo, const QString &item);
// Os itens piores que na base, ou com reparo, na ordem dos cômodos e itens
QList<ItemPiorado> piorou(int idVistoria);
// Os reparos da última vistoria de saída do contrato; vazia quando não há
QList<Reparo> reparosParaAcerto(int idContrato);
ResumoSaida resumoDaSaida(int idVistoria);

// --- Pares da entrada com a saída ---

// Os pontos da vistoria de saída em ordem; vazia sem vistoria base
QList<Par> pares(int idVistoria);
bool salvarPar(int idVistoria, const Par &par, QString *erro = nullptr);
// Marca na foto da saída o ponto (foto da entrada) para que foi tirada
bool ligarFotoAoPonto(int idVistoria, const QString &idFoto, const QString &idFotoBase, QString *erro = nullptr);
// O quanto as duas fotos se parecem, de 0 a 1; -1 quando uma não se lê. Em *regiao, a parte que mais
// difere, em frações da janela comparada.
double semelhanca(const QString &arquivoA, const QString &arquivoB, QRectF *regiao = nullptr);

// --- Laudos ---

QString laudoHtml(int idVistoria);
QString laudoComparativoHtml(int idVistoria);
// Gera o PDF, guarda entre os documentos do contrato e abre; o id do documento, 0 quando não guardou
int emitirLaudo(QWidget *pai, int idVistoria);
// O mesmo para o laudo comparativo, que também fica em id_doc_comparativo da saída
int emitirLaudoComparativo(QWidget *pai, int idVistoria);

} // namespace Vistorias
