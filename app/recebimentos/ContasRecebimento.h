#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Contas de recebimento da imobiliária (grupo 0) e de cada condomínio (o id do grupo). Entre as ativas de
// um grupo, uma é a padrão: a que vai nas cobranças. Todo o SQL da tabela contas_recebimento fica aqui.
class ContasRecebimento
{
public:
    struct Conta
    {
        int id = 0; // 0 = nenhuma conta
        int idGrupo = 0;
        QString nome;
        QString tipo; // 'pix', 'caixa' ou 'automatica'
        QString banco;
        QString pixTipo;
        QString pixChave;
        QString recebedor;
        QString cidade;
        QString contaServidor;
        bool padrao = false;
        bool ativo = true;
    };

    // A conta ativa do grupo: a padrão primeiro, depois a de menor id
    static Conta padrao(int idGrupo);
    static QString descrever(const Conta &conta);

    // As contas do grupo, a padrão primeiro e depois pelo id; vazia quando a leitura falha
    static QList<Conta> listar(int idGrupo, bool soAtivas);
    // A conta, ou o registro vazio (id 0) quando não existe
    static Conta porId(int id);
    // "PIX simples", "PIX com baixa automática" ou "Caixa (sem PIX)"
    static QString nomeDoTipo(const QString &tipo);
    // Os três tipos na ordem em que são oferecidos
    static QStringList tipos();

    // Abre o diálogo da conta (id < 1 = conta nova do grupo); verdadeiro só quando gravou
    static bool editar(QWidget *pai, int idGrupo, int id);

    // Cada gravação pede antes o nível do usuário em Cobranças (desativar, o de excluir) e devolve a recusa.
    // Grava nome, tipo, banco, chave, recebedor e cidade (nas pontas aparadas; a conta "caixa" fica sem
    // chave). Conta nova (id < 1) entra ativa, com id novo devolvido em conta.id. Depois, o grupo sem
    // padrão ativa ganha a sua ativa de menor id como padrão, na mesma transação. Falso com o texto do banco
    // em *erro (também quando a conta não existe mais), e então nada fica gravado.
    static bool salvar(Conta &conta, QString *erro = nullptr);
    // A conta passa a ser a padrão do grupo e nenhuma outra do grupo (ativa ou não) fica sendo; falso com o
    // texto do banco em *erro
    static bool tornarPadrao(int id, int idGrupo, QString *erro = nullptr);
    // Desativa (tirando a marca de padrão) ou reativa; o grupo sem padrão ativa ganha a de menor id. Falso com
    // o motivo em *erro (nada muda)
    static bool alternarAtiva(int id, QString *erro = nullptr);

    // O número da conta no serviço de recebimentos (vazio grava nulo: a baixa automática desligada). Falso,
    // com o texto do banco em *erro, quando não gravou (também quando a conta não existe mais)
    static bool gravarContaServidor(int id, const QString &contaServidor, QString *erro = nullptr);
    // O nome do grupo (prédio ou condomínio) como está gravado; vazio quando não existe ou a leitura falha
    static QString nomeDoGrupo(int idGrupo);
};
