#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QSqlQuery;

// O catálogo dos itens de cobrança: o que se cobra do inquilino ou do condômino (aluguel, condomínio,
// IPTU, água...). Cada lançamento e cada cobrança mensal de contrato guarda o código de um item.
// Item nenhum é apagado: desativado, só some das listas de escolha.
class ItensCobranca
{
public:
    struct Item
    {
        qint64 id = 0; // 0 = ainda não gravado
        QString codigo; // o que os lançamentos guardam; nunca muda depois de gravado
        QString nome;
        bool fica_com_proprietario = true; // padrão do "repassar" de uma cobrança do contrato
        bool soma_nota_aluguel = false; // entra no valor da nota do aluguel (senão, só na descrição)
        bool base_taxa = false; // a taxa de administração do contrato incide sobre ele
        bool ativo = true; // aparece para escolher
    };

    // Na ordem do catálogo (ordem, depois nome sem acentos nem caixa); lista vazia se a leitura falhar
    static QList<Item> todos(bool soAtivos);
    // O item do código; um Item padrão (id 0) quando não há
    static Item doCodigo(const QString &codigo);
    // Algum lançamento ou cobrança mensal de contrato usa o código?
    static bool emUso(const QString &codigo);
    // Grava o item novo ou alterado; devolve nele o nome limpo e, se novo, o id e o código.
    // Falso com a frase pronta para mostrar em *erro
    static bool salvar(Item &item, QString *erro = nullptr);

    // "aluguel" e "multa": sempre ativos (nome e marcas mudam, desativar não)
    static bool doSistema(const QString &codigo);

private:
    // As colunas id, codigo, nome, fica_com_proprietario, soma_nota_aluguel, base_taxa, ativo, nessa ordem
    static Item itemDaLinha(const QSqlQuery &q);
};
