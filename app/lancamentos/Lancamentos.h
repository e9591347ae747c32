#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <functional>

// Os lançamentos do livro mensal: o que cada pagador deve, mês a mês.
namespace Lancamentos {

// (código, nome) dos itens de cobrança ativos, na ordem do catálogo (ordem, depois nome)
QList<QPair<QString, QString>> tipos();
// O nome do item de cobrança; o próprio código quando nenhum item o tem
QString nomeDoTipo(const QString &tipo);
// "yyyy-MM" -> "MM/yyyy"; outro texto volta como veio
QString competenciaBr(const QString &competencia);
// O dinheiro do item fica com o proprietário? Verdadeiro quando nenhum item tem o código
bool tipoFicaComProprietario(const QString &tipo);

// Uma cobrança mensal a mais de um contrato (IPTU, seguro...), cobrada junto com o aluguel
struct Encargo
{
    qint64 id = 0; // 0 = ainda não gravada
    QString tipo = QStringLiteral("extra");
    QString descricao;
    double valor = 0;
    QString inicio; // "yyyy-MM" da primeira; vazio = desde o início do contrato
    int parcelas = 0; // 0 = todo mês enquanto durar o contrato
    bool repassar = true; // o dinheiro vai para o repasse do proprietário
};
// "enquanto durar o contrato" ou "10 parcelas, até 12/2027"
QString descreverParcelas(const Encargo &encargo);
QList<Encargo> encargosDoContrato(qint64 idContrato);
// Deixa as cobranças gravadas do contrato iguais à lista; não abre transação (roda na de quem chama)
bool salvarEncargos(qint64 idContrato, const QList<Encargo> &encargos, QString *erro = nullptr);

// --- O lançamento, a competência, os vencimentos e a geração do mês ---

// Uma linha de lancamentos: um valor que um pagador deve numa competência.
// situacao: 'aberto' (a cobrar), 'pago' (recebido), 'cancelado' (não será cobrado, fica no registro).
// Lançamento de contrato tem id_cota 0, o de condomínio id_contrato 0; o avulso não tem nenhum dos dois.
struct Lancamento
{
    qint64 id = 0;
    QString competencia; // "yyyy-MM"
    qint64 id_pessoa = 0; // o pagador
    qint64 id_imovel = 0;
    qint64 id_contrato = 0;
    qint64 id_cota = 0;
    QString tipo = QStringLiteral("aluguel"); // código do item de cobrança
    QString descricao;
    double valor = 0; // o devido; depois de um recebimento parcial, a parte recebida
    QDate vencimento; // nula quando não há
    QString situacao = QStringLiteral("aberto");
    QDate pago_em; // nula salvo 'pago'
    double valor_pago = 0; // com multa e juros; 0 salvo 'pago'
    QString forma_pagamento;
    QString criado_em; // "yyyy-MM-dd HH:mm:ss", hora local
    qint64 id_encargo = 0; // a cobrança mensal do contrato que o gerou
    bool repassar = true; // vai para o repasse do proprietário
};
// O lançamento gravado; *achou falso (e o registro padrão) quando não há ou a leitura falha
Lancamento lancamento(qint64 id, bool *achou = nullptr);

// A data do primeiro dia da competência "yyyy-MM"; nula quando o texto não é uma competência
QDate inicioDaCompetencia(const QString &competencia);
// "março de 2025" na língua padrão; o texto como veio quando não é uma competência
QString competenciaPorExtenso(const QString &competencia);
// Meses de uma competência até a outra (2025-03 a 2025-05 = 2); -1 quando alguma não é competência
int mesesEntre(const QString &de, const QString &ate);

// "vencimento_mes": as cotas de condomínio (e o vencimento sugerido do avulso) vencem no mês seguinte
// à competência ("seguinte", o padrão) ou no próprio mês ("proprio")
bool venceNoMesSeguinte();
bool salvarVenceNoMesSeguinte(bool seguinte, QString *erro = nullptr);
// O vencimento da competência no dia (limitado ao tamanho do mês, no mínimo 1): no mês seguinte,
// salvo a forma exatamente "antecipado", que vence no próprio mês; nulo quando não é competência
QDate vencimento(const QString &competencia, int dia, const QString &forma);
// O mesmo a partir do primeiro dia da competência já lido (a geração do mês, de milhares de linhas)
QDate vencimento(const QDate &inicioDaCompetencia, int dia, const QString &forma);
// O mesmo com a forma da configuração "vencimento_mes" (cotas e avulsos)
QDate vencimento(const QString &competencia, int dia);
// "antecipado" quando o contrato diz exatamente isso; "vencido" nos outros casos (e sem contrato)
QString formaDoAluguel(qint64 idContrato);

// A cobrança mensal vale na competência? (valor acima de 0, dentro do início e das parcelas)
bool encargoValeNo(const Encargo &encargo, const QString &competencia);

// O grupo do mês: os lançamentos de um contrato ("C-" e o número) ou de uma cota ("U-" e o número)
// numa competência, cobrados, faturados e avisados juntos
struct Grupo
{
    enum Tipo { Nenhum, Contrato, Cota };
    Tipo tipo = Nenhum;
    qint64 id = 0;
    bool valido() const { return tipo != Nenhum && id > 0; }
};
// Lê "C-12" ou "U-7" (letra maiúscula, número decimal >= 1); qualquer outro texto não é grupo
Grupo lerReferencia(const QString &referencia);
QString referenciaDoContrato(qint64 idContrato);
QString referenciaDaCota(qint64 idCota);
// A referência do grupo de um lançamento: a do contrato, senão a da cota; vazia para o avulso
QString referenciaDoLancamento(qint64 idContrato, qint64 idCota);

// Há lançamento não cancelado com esse id na coluna ("id_contrato" ou "id_cota"), competência e tipo?
// Consulta que não roda (ou outra coluna) conta como não há
bool existeLancamento(const QString &coluna, qint64 id, const QString &competencia, const QString &tipo);

// Um lançamento proposto pela geração do mês (as colunas de lancamentos, mais a observação)
struct Proposta
{
    QString competencia;
    QString tipo; // "aluguel", o tipo da cobrança mensal, "condominio" ou "fundo_reserva"
    qint64 id_pessoa = 0;
    qint64 id_imovel = 0;
    qint64 id_contrato = 0;
    qint64 id_cota = 0; // 0 quando a unidade ainda não tem cota: a gravação cria
    qint64 id_encargo = 0;
    bool repassar = true;
    QString descricao;
    double valor = 0;
    QDate vencimento;
    QString observacao; // para quem confere; não é gravada
};
// O que a competência deve e ainda não está lançado: aluguéis e cobranças mensais dos contratos
// ativos (por contrato), depois as cotas e fundos de reserva (por condomínio e unidade).
// Vazia quando não é competência ou não falta nada. Só lê.
QList<Proposta> propostasDoMes(const QString &competencia);
// Lança as propostas como lançamentos em aberto, numa transação só: o número gravado, 0 para a lista
// vazia, -1 (com o motivo em *erro) quando algo falha, e então nada fica gravado. O que já está
// lançado no mês (outra gravação, outro computador) não é lançado de novo. `andamento` recebe, a cada
// proposta vista, quantas já foram e o total (quem espera na tela mostra o progresso)
int gravar(const QList<Proposta> &propostas, QString *erro = nullptr,
           const std::function<void(int feitas, int total)> &andamento = {});

// --- As marcas do item de cobrança (o catálogo em ItensDeCobranca.h; lidas pelo mesmo cache de tipos()) ---
// Soma no valor da nota do aluguel? Sem o código no catálogo, só o "aluguel"
bool tipoSomaNaNotaDoAluguel(const QString &tipo);
// Entra na base da taxa de administração? Sem o código no catálogo, o "aluguel" e a "multa"
bool tipoNaBaseDaTaxa(const QString &tipo);

// --- A lista do mês na tela e as mudanças de um lançamento por vez ---

// Uma linha da lista do mês, com o nome do pagador (vazio quando a pessoa não existe mais)
struct LinhaDoMes
{
    qint64 id = 0;
    QString nome;
    qint64 id_imovel = 0;
    QString imovel; // a descrição do imóvel (a de Imoveis::descricao); vazia sem imóvel ou com o imóvel apagado
    QString tipo;
    QString descricao;
    QString vencimento; // como gravado ("yyyy-MM-dd")
    double valor = 0;
    QString situacao;
    double valor_pago = 0;
};
// Todos os lançamentos da competência, de qualquer situação, numa consulta só (com a descrição do imóvel): pelo
// nome do pagador (em ordem alfabética, o vazio primeiro), depois pelo vencimento. Vazia quando a consulta falha.
QList<LinhaDoMes> lancamentosDoMes(const QString &competencia);
// Em aberto e vencido antes de hoje (um vencimento que não é data conta como vencido)
bool emAtraso(const LinhaDoMes &linha, const QDate &hoje);
// As somas da lista: o cancelado não conta; o pago soma o valor pago no recebido; o em aberto soma no
// "em aberto" e, vencido, também no "em atraso"
struct TotaisDoMes
{
    int quantos = 0;
    double total = 0;
    double recebido = 0;
    double emAberto = 0;
    double emAtraso = 0;
};
TotaisDoMes totaisDoMes(const QList<LinhaDoMes> &linhas, const QDate &hoje);
// Marca como cancelado / apaga o lançamento, só se ele ainda está em aberto: verdadeiro quando mudou
// (pedem o nível de excluir em "lancamentos"; a gravação do avulso, o de alterar)
bool cancelarEmAberto(qint64 id, QString *erro = nullptr);
bool excluirEmAberto(qint64 id, QString *erro = nullptr);
// Grava o avulso do editor: id 0 inclui em aberto na competência (id da faixa deste computador, que volta
// em lancamento.id); senão muda pagador, imóvel, tipo, descrição, valor e vencimento só se ainda está em
// aberto. Falso (com o texto do banco em *erro) quando o comando falha.
bool salvarAvulso(Lancamento &lancamento, QString *erro = nullptr);
// O dinheiro das telas do livro: "R$ 1.234,56" na língua padrão (o negativo com o sinal depois do "R$ ")
QString dinheiro(double valor);

// --- Os créditos do acerto da rescisão (a caução devolvida, os dias de aluguel pagos e não usados) ---
// O acerto os quita no livro ao ser gravado (forma kFormaDaRescisao). Um acerto gravado por uma versão de antes os
// deixava com o contrato (contratos.rescisao_creditos), no mês da saída e do inquilino que paga o acerto, e a fatura e os
// avisos os abatem como então: primeiro o que ainda está em aberto dele nos meses anteriores do contrato (o mais antigo
// antes, como o acerto os repartiu ao ser gravado) e o resto, o mês da saída

// A forma de pagamento do lançamento quitado pelos créditos do acerto da rescisão (nunca oferecida ao receber)
inline const QString kFormaDaRescisao = QStringLiteral("rescisao");

struct CreditoDaRescisao
{
    QString descricao;
    double valor = 0;
};
struct CreditosDaRescisao
{
    QString competencia; // o mês da saída, "yyyy-MM"; vazio = sem créditos
    qint64 id_pessoa = 0; // o pagador dos lançamentos do acerto
    QList<CreditoDaRescisao> itens;
    // O que o acerto abateu de cada mês anterior à saída em aberto quando foi gravado (guardado com os créditos)
    QMap<QString, double> meses;
    // O que abate hoje cada um deles: o guardado, até o que ainda está em aberto nele do pagador do acerto (o que o
    // inquilino pagou depois volta para o mês da saída)
    QHash<QString, double> nosMesesAnteriores;
    double total() const;
    // O que abate o mês dado: o mês anterior, a parte dele; o da saída, o que sobrou dos anteriores (o que passa
    // do que ele cobra é a devolver); outro mês, nada
    double abatimento(const QString &mes) const;
    double usadoNosMesesAnteriores() const;
};
// O gravado lido; sem créditos quando o texto está vazio ou não se lê
CreditosDaRescisao lerCreditos(const QString &texto);
// Os créditos do acerto do contrato, só quando abatem algo do mês dado e são da pessoa dada, o pagador do acerto (sem
// créditos nos outros meses, para outro pagador e na falha)
CreditosDaRescisao creditosDaRescisao(qint64 idContrato, const QString &competencia, qint64 idPessoa);
// Os de todos os contratos que os têm, por contrato, numa leitura
QHash<qint64, CreditosDaRescisao> creditosDasRescisoes();

} // namespace Lancamentos
