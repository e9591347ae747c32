#pragma once

#include "lancamentos/Lancamentos.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

// Os contratos de locação: a leitura de um contrato, a fotografia da ficha, as conferências,
// a gravação (contrato, partes e cobranças mensais numa transação só), a reabertura e a exclusão.
// As telas não rodam SQL: tudo o que toca o banco dos contratos passa por aqui.
namespace Contratos {

// Um contrato como a ficha o mostra e o banco o guarda
struct Contrato
{
    int id = 0; // 0 = novo
    int idImovel = 0;
    QString finalidade = QStringLiteral("residencial");  // 'residencial' ou 'comercial'
    QString formaAluguel = QStringLiteral("vencido");    // 'vencido' ou 'antecipado'
    QDate inicio;
    int prazoMeses = 12;
    QString fim; // o guardado; a gravação escreve sempre o calculado (inicio + prazo - 1 dia)
    double valorAluguel = 0;
    int diaVencimento = 10;
    QString indiceReajuste = QStringLiteral("IGP-M"); // 'IGP-M', 'IPCA', 'INPC', 'IVAR' ou 'nenhum'
    int mesReajuste = 0;                             // 1 a 12; 0 = o mês do início
    QString ultimoReajuste;                          // "yyyy-MM-dd" ou vazio (só leitura aqui)
    QString garantiaTipo;                            // '', 'fiador', 'caucao', 'seguro', 'titulo'
    QString garantiaDescricao;
    double garantiaValor = 0;
    QDate garantiaVence; // inválida = sem validade
    double multaAtrasoPct = 10;
    double jurosMesPct = 1;
    double taxaAdmPct = 10;
    double intermediacaoValor = 0;
    int idCorretor = 0;
    double corretorPct = 0;
    QString situacao = QStringLiteral("ativo"); // 'ativo' ou 'encerrado' (só leitura aqui)
    QString encerradoEm;                        // (só leitura aqui)
    QString observacoes;
    QList<int> locatarios; // na ordem da ficha
    QList<int> fiadores;
};

// A fotografia da ficha: 21 colunas de contratos mais "#locatarios", "#fiadores" e "#encargos",
// em ordem de chave, todos os valores como texto (valores com duas casas e ponto decimal)
using Ficha = QMap<QString, QString>;

// As modalidades de garantia, na ordem da ficha: código guardado e nome ('' é "Sem garantia")
QList<QPair<QString, QString>> garantias();
// O nome da modalidade, como a ficha e os documentos a escrevem ("Caução (depósito)"); um código que não é
// de nenhuma fica como está
QString nomeDaGarantia(const QString &codigo);

// O fim do prazo: início mais os meses (dia que não existe vira o último do mês) menos um dia
QDate fimDoPrazo(const QDate &inicio, int meses);
Ficha ficha(const Contrato &contrato, const QList<Lancamentos::Encargo> &encargos);

// Lê o contrato e as partes (em ordem de nome); falso quando não há contrato com o id
bool carregar(int id, Contrato *contrato);

// O que impede de gravar, com o campo a que se refere; mensagem vazia = pode gravar
struct Problema
{
    QString mensagem;
    QString campo; // "imovel", "locatarios", "aluguel", "fiadores", "inicio", "prazo", "vencimento",
                   // "garantia_vence", "multa", "juros", "taxa_adm", "corretor_pct", "intermediacao"
};
Problema conferir(const Contrato &contrato);

// A pessoa é proprietária do imóvel? ok falso quando a consulta falhou
bool ehProprietario(int idImovel, int idPessoa, bool *ok = nullptr);
// Contratos ativos do imóvel fora o dado; 0 também quando a consulta falha
int outrosContratosAtivos(int idImovel, int idContrato);

// Grava numa transação: o contrato (novo nasce 'ativo' com id de DbLocal::novoId), as partes e as
// cobranças mensais. Falha: tudo desfeito e a frase para o usuário em *erro. O id novo volta em contrato->id.
using GravarEncargos = std::function<bool(qint64, const QList<Lancamentos::Encargo> &, QString *)>;
bool salvar(Contrato *contrato, const QList<Lancamentos::Encargo> &encargos, QString *erro = nullptr,
            const GravarEncargos &gravarEncargos = &Lancamentos::salvarEncargos);

// Volta o contrato encerrado para ativo
bool reabrir(int id, QString *erro = nullptr);

// Por que o contrato não pode ser apagado, em poucas palavras ("já tem aluguéis lançados",
// "tem documentos emitidos", "tem vistorias"); vazio quando pode. Contagem que falha conta 0.
QString motivoParaNaoExcluir(int id);
// A frase inteira da recusa, para a caixa "Excluir"; vazia quando pode
QString recusaDaExclusao(int id);
// Apaga o contrato, as partes, as cobranças mensais e o histórico de reajustes numa transação, cada
// comando conferido; recusa o que motivoParaNaoExcluir recusa. Falha: nada apagado e a frase em *erro.
bool excluir(int id, QString *erro = nullptr);

// Uma linha da lista de contratos da ficha
struct ItemDaLista
{
    int id = 0;
    int idImovel = 0;
    double valorAluguel = 0;
    int diaVencimento = 0;
    QString inicio, fim, situacao;
    QString locatarios; // os nomes juntos por " e "
};
QList<ItemDaLista> lista(bool incluirEncerrados);

// O contrato ativo do imóvel com o início mais recente; 0 sem nenhum ou quando a consulta falha
int ativoDoImovel(int idImovel);

} // namespace Contratos
