#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// O que uma pessoa é para a imobiliária: os papéis que o banco dá (imóveis, contratos ativos,
// cotas, condomínios), os marcados à mão, o texto dos vínculos, o filtro das listas e as
// conferências antes de apagar. Tudo na conexão padrão, sem mostrar nada.
class PapeisPessoa
{
public:
    struct Papel
    {
        QString chave;    // o que vai na coluna papel de pessoa_papeis
        QString singular; // legenda da caixa na ficha
        QString plural;   // legenda no filtro das listas
        QString feminino; // palavra do texto dos vínculos
    };

    // Os cinco papéis marcados à mão, sempre na mesma ordem
    static const QList<Papel> &manuais();
    // As chaves dos papéis que vêm do cadastro: proprietario, inquilino, fiador, condomino, sindico
    static const QStringList &chavesDoCadastro();

    static bool tem(int idPessoa, const QString &papel);
    static QString registro(int idPessoa, const QString &papel);

    // "proprietária de 2 imóveis, inquilina, corretora (CRECI SC 12345)"; vazio sem vínculo nem papel
    static QString vinculos(int idPessoa);
    // O mesmo texto para muitas pessoas de uma vez, com poucas consultas (as listas grandes)
    static QHash<int, QString> vinculos(const QList<int> &ids);
    // O mesmo, um texto por id na ordem dada (as listas grandes, que guardam as linhas por posição)
    static QStringList vinculosNaOrdem(const QList<int> &ids);

    // O que o banco diz dos papéis do cadastro da pessoa, uma marca por chave de chavesDoCadastro()
    static QList<bool> doCadastro(int idPessoa);

    // (legenda, chave) do filtro por papel das listas
    static QList<QPair<QString, QString>> opcoesDoFiltro();
    // Condição SQL sobre a tabela pessoas (sem apelido); vazio = sem condição
    static QString condicaoDoFiltro(const QString &chave, bool respeitarMarcacao);

    // O primeiro motivo (minúsculo, sem ponto final) para não apagar a pessoa; vazio = pode apagar.
    // Uma conferência que não roda também impede, com o seu próprio motivo.
    static QString motivoParaNaoExcluir(int idPessoa);
};
