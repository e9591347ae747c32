#pragma once

#include "condominio/Condominio.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class QWidget;

// Imóveis: vocabulários fixos, catálogo de características, os rótulos que o sistema inteiro usa
// (descrição, endereço completo, situação, proprietários), o escolhedor e as conferências de exclusão.
// A leitura e a gravação da unidade e do grupo também passam por aqui, em registros tipados,
// numa transação com tudo conferido.
class Imoveis
{
public:
    using Pares = QList<QPair<QString, QString>>;
    // Id da pessoa e a sua parte (%)
    using Proprietarios = QList<QPair<int, double>>;

    // A ficha de uma unidade, como a tela a mostra e o banco a guarda
    struct Unidade
    {
        int idGrupo = 0;
        QString tipo = QStringLiteral("sala");
        QString identificacao;
        // Endereço próprio; vazio (rua) quando usa o do grupo, com o complemento da unidade
        QString cep, endereco, nr, complemento, bairro, cidade, uf;
        double area = 0;
        int quartos = 0, suites = 0, banheiros = 0, salas = 0, vagas = 0;
        bool mobiliado = false;
        double areaTotal = 0, areaTerreno = 0, frente = 0;
        QString situacaoObra; // '', 'pronto', 'novo', 'em_obra'
        int obraPct = 0;
        QString entrega; // "yyyy-MM" ou vazio
        QStringList aceita;
        QStringList caracteristicas;
        QString mapa; // "latitude, longitude" como se digita; vazio = sem posição
        int idCaptador = 0;
        QDate exclusividadeAte; // inválida = sem exclusividade
        double comissaoVenda = 0;
        QString matricula;
        QString inscricaoIptu;
        double fracaoIdeal = 0;
        QString observacoes;
        bool ativo = true;
        Proprietarios proprietarios;

        bool operator==(const Unidade &) const = default;
    };

    // A ficha de um prédio, condomínio ou loteamento
    struct Grupo
    {
        QString tipo = QStringLiteral("predio"); // 'predio', 'condominio', 'loteamento'
        QString nome;
        QString cnpj;
        int idSindico = 0;
        QString cep, endereco, nr, complemento, bairro, cidade, uf;
        int diaVencimento = 10;
        QString observacoes;
        bool ativo = true;
        Condominio::Config cobranca; // gravada só no condomínio
        QString matricula;           // do loteamento (gravada só nele)

        bool operator==(const Grupo &) const = default;
    };

    // Um grupo nas listas (árvore, lista "Imóveis", escolha do grupo da unidade)
    struct ItemDeGrupo
    {
        int id = 0;
        QString tipo;
        QString nome;
        QString endereco, nr, bairro, cidade, uf;
        bool ativo = true;
    };

    // --- Vocabulários ---
    static Pares tipos();
    static QString nomeDoTipo(const QString &tipo);

    // As duas regras de busca de unidades, lado a lado, cada uma como a sua tela a descreve (parte do
    // texto, sem diferença de maiúsculas). Na lista "Imóveis" uma unidade casa pelo nome, endereço,
    // matrícula, proprietários ou pelo nome do seu prédio/condomínio, e um grupo que casa pelo nome ou
    // endereço traz todas as suas unidades; no escolhedor de imóvel, só a descrição e o endereço contam.
    struct TextosDaUnidadeNaLista
    {
        QStringView nome, endereco, matricula, proprietarios, grupo;
    };
    static bool unidadeCasaNaBuscaDaLista(const QString &busca, const TextosDaUnidadeNaLista &t);
    static bool grupoCasaNaBuscaDaLista(const QString &busca, QStringView nome, QStringView endereco);
    static bool casaNaBuscaDoEscolhedor(const QString &busca, QStringView descricao, QStringView endereco);
    static QString tipoBase(const QString &tipo);
    static bool tipoComercial(const QString &tipo);
    static Pares formasAceitas();
    static Pares situacoesDaObra();
    static bool lerCoordenadas(const QString &texto, double *latitude, double *longitude);

    // --- Características ---
    struct Caracteristica
    {
        QString codigo; // vazio = nova, o código nasce ao salvar
        QString nome;
        bool ativo = true;
    };
    static Pares caracteristicas(bool todas);
    static QList<Caracteristica> listaDeCaracteristicas();
    static bool salvarCaracteristicas(const QList<Caracteristica> &lista, QString *erro = nullptr);
    static bool editarCaracteristicas(QWidget *pai);
    // O código feito do nome, fora dos já usados (o conjunto ganha o novo código)
    static QString codigoDaCaracteristica(const QString &nome, QSet<QString> *usados);

    // --- Rótulos de uma unidade ---
    static QString descricao(int idImovel);
    // A mesma descrição de muitas unidades de uma vez (numa consulta, para as listas): o id de cada uma que existe
    static QHash<qint64, QString> descricoes(const QList<qint64> &ids);
    static QString enderecoCompleto(int idImovel);

    // As partes do endereço de uma unidade como valem: as dela quando tem a rua; senão as do grupo (a unidade de
    // um prédio guarda o endereço nele), com o complemento do grupo e o da unidade juntos por ", " e, no que o
    // grupo não tem, o que a unidade tem. A mesma regra de enderecoCompleto, parte a parte, para quem precisa do
    // CEP, da cidade ou da UF (DIMOB, informes, anúncios)
    struct Endereco
    {
        QString cep, endereco, nr, complemento, bairro, cidade, uf;
    };
    static Endereco enderecoEfetivo(const Endereco &daUnidade, const Endereco &doGrupo);
    // O endereço efetivo de uma unidade lido do banco; vazio quando ela não existe
    static Endereco enderecoDaUnidade(int idImovel);
    // As colunas que enderecoEfetivo pede, com os apelidos da unidade e do grupo (LEFT JOIN): as sete da
    // unidade e as sete do grupo, nessa ordem (cep, endereco, nr, complemento, bairro, cidade, uf), nunca nulas
    static QString colunasDoEndereco(const QString &unidade, const QString &grupo);
    static QString situacao(int idImovel);
    static QString proprietarios(int idImovel);

    // Os mesmos textos de todas as unidades de uma vez (listas e escolhedor), em poucas consultas.
    struct Rotulo
    {
        int id = 0;
        int idGrupo = 0;
        QString tipo;
        QString identificacao;
        QString endereco; // a rua guardada na unidade
        QString matricula;
        bool ativo = true;
        QString descricao;
        QString enderecoCompleto;
        QString situacao;
        QStringList donos; // nomes, maior parte primeiro
    };
    // Em ordem alfabética da identificação (sem acento e sem caixa)
    static QList<Rotulo> rotulos(bool soAtivos);

    // Os mesmos rótulos numa tabela compacta, para as listas de milhares de linhas (a lista "Imóveis" e o
    // escolhedor): os textos ficam lado a lado num bloco só e cada unidade guarda onde estão os seus, sem
    // um texto alocado por célula; a tela faz o texto da célula na hora de pintar. Na ordem do id.
    class TabelaDeRotulos
    {
    public:
        struct Trecho
        {
            qint32 inicio = 0;
            qint32 tamanho = 0;
        };
        struct Unidade
        {
            int id = 0;
            int idGrupo = 0;
            bool ativo = true;
            bool alugado = false; // a situação é "Alugado para ...", não "Disponível"
            int tipo = 0;         // posição em codigosDosTipos()
            Trecho identificacao;
            Trecho endereco;  // a rua guardada na unidade (só em Tudo)
            Trecho matricula; // (não no escolhedor)
            Trecho descricao; // (não na lista)
            Trecho enderecoCompleto;
            Trecho situacao;
            Trecho donos;     // os nomes juntos por ", ", maior parte primeiro (não no escolhedor)
            int primeiroDono = 0; // em nomesDosDonos()
            int quantosDonos = 0;
        };

        const std::vector<Unidade> &unidades() const { return m_unidades; }
        QStringView texto(Trecho t) const { return QStringView(m_textos).mid(t.inicio, t.tamanho); }
        // O código guardado do tipo e o nome dele (nomeDoTipo)
        const QString &codigoDoTipo(const Unidade &u) const { return m_codigosDosTipos.at(u.tipo); }
        const QString &nomeDoTipo(const Unidade &u) const { return m_nomesDosTipos.at(u.tipo); }
        // A identificação, ou o nome do tipo quando ela é vazia
        QStringView nome(const Unidade &u) const
        {
            return u.identificacao.tamanho > 0 ? texto(u.identificacao) : QStringView(nomeDoTipo(u));
        }
        const std::vector<Trecho> &nomesDosDonos() const { return m_nomesDosDonos; }
        // A posição da unidade de id dado, ou -1
        int posicaoDe(int id) const;
        // As posições na ordem das listas da identificação (Agrupador: sem caixa, números pelo valor; a de rotulos())
        std::vector<int> emOrdemAlfabetica() const;

    private:
        friend class Imoveis;
        QString m_textos;
        std::vector<Unidade> m_unidades;
        std::vector<Trecho> m_nomesDosDonos;
        QStringList m_codigosDosTipos;
        QStringList m_nomesDosTipos;
    };
    // Só o que cada tela mostra: a lista "Imóveis" fica sem a descrição e sem a rua guardada; o escolhedor,
    // sem os donos (nem lê a consulta deles), sem a rua guardada e sem a matrícula
    enum class Para { Lista, Escolhedor, Tudo };
    static TabelaDeRotulos tabelaDeRotulos(bool soAtivos, Para para);

    // Composição dos textos, comum à consulta de uma unidade e à de todas
    static QString comporDescricao(const QString &identificacao, const QString &tipo, const QString &nomeGrupo,
                                   const QString &endereco, const QString &nr);
    static QString comporEndereco(const QString &rua, const QString &nr, const QString &complemento,
                                  const QString &bairro, const QString &cidade, const QString &uf);
    static QString textoDaSituacao(const QStringList &inquilinos);
    static QString textoDosProprietarios(const QStringList &nomes);

    // --- Escolha e exclusão ---
    static int escolher(QWidget *dono, const QString &titulo);
    static QString motivoParaNaoExcluir(int idImovel);
    static QString motivoParaNaoExcluirGrupo(int idGrupo);

    // --- Leitura das fichas ---
    static bool carregarUnidade(int id, Unidade *unidade);
    static bool carregarGrupo(int id, Grupo *grupo);
    // Os grupos em ordem alfabética (sem acento e sem caixa); o `incluir` entra mesmo inativo
    static QList<ItemDeGrupo> grupos(bool soAtivos, int incluir = 0);
    // O tipo guardado do grupo ('' quando não existe)
    static QString tipoDoGrupo(int idGrupo);
    static int grupoDaUnidade(int idImovel);
    static int unidadesAtivasNoGrupo(int idGrupo);

    // --- Gravação ---
    // Cada uma confere o nível do usuário em "imoveis" (alterar; inativar e excluir pedem o 3)
    // Unidade, proprietários e a marca de alteração do anúncio numa transação. id 0 insere (o id novo volta em id). Erro da unidade:
    // "Não foi possível gravar:\n" + o erro do banco; dos proprietários: a frase própria.
    static bool gravarImovel(int *id, const Unidade &unidade, QString *erro = nullptr);
    // O grupo, a regra do condomínio e a matrícula do loteamento juntos, ou nada (id 0 insere)
    static bool gravarGrupo(int *id, const Grupo &grupo, QString *erro = nullptr);
    static bool gravarMatriculaDoLoteamento(int idGrupo, const QString &matricula, QString *erro = nullptr);
    // Ativa ou inativa; exclui com as linhas ligadas. Uma transação, cada comando conferido.
    static bool definirAtivo(bool grupo, int id, bool ativo, QString *erro = nullptr);
    static bool excluir(bool grupo, int id, QString *erro = nullptr);
    // Partes iguais que somam 100: o resto do arredondamento fica com o último
    static QList<double> partesIguais(int quantos);
};
