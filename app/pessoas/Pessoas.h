#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include "banco/BlocoDeTextos.h"

#include <vector>

// O cadastro de pessoas: a ficha lida e gravada (a linha de pessoas, os dados para pagar, os papéis
// e a foto), as linhas das listas e do escolhedor, a inativação e a exclusão. Cada operação que
// grava confere antes o nível do usuário em "pessoas".
namespace Pessoas {

// A linha de pessoas como a ficha a mostra (textos aparados; nascimento em dd/mm/aaaa)
struct Dados
{
    QString tipoPessoa = QStringLiteral("PF"); // "PF" ou "PJ"
    QString nome;
    QString cpfCnpj;
    QString rgIe;
    QString nascimento;
    QString estadoCivil;
    QString profissao;
    QString nacionalidade = QStringLiteral("brasileira");
    QString cep;
    QString endereco;
    QString nr;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString telefone;
    QString celular;
    QString email;
    bool avisarEmail = true;
    bool avisarWhats = true;
    QString observacoes;
    bool operator==(const Dados &) const = default;
};

// A linha de pessoas_pagamento: toda gravação a reescreve, mesmo vazia
struct Pagamento
{
    bool fornecedor = false;
    QString servico;
    QString pixTipo; // '', cpf_cnpj, celular, email ou aleatoria
    QString pixChave;
    QString banco;
    QString agencia;
    QString conta;
    QString titular;
    QString titularDoc;
    bool operator==(const Pagamento &) const = default;
};

// As linhas de pessoa_papeis
struct Papeis
{
    QSet<QString> manuais; // as chaves de PapeisPessoa::manuais() marcadas
    QString creci;         // registro do corretor
    QString oab;           // registro do advogado
    // Papéis do cadastro marcados à mão (o marcador cadastro_manual); sem ele seguem o banco
    bool cadastroAMao = false;
    // Com cadastroAMao: uma marca por chave de PapeisPessoa::chavesDoCadastro(), na mesma ordem
    QList<bool> cadastro;
    bool operator==(const Papeis &) const = default;
};

// A linha de pessoa_foto (só fica para corretor com foto)
struct Foto
{
    QString jpegBase64;
    bool noSite = false; // o consentimento para mostrar no site
    bool operator==(const Foto &) const = default;
};

struct Ficha
{
    Dados dados;
    Pagamento pagamento;
    Papeis papeis;
    Foto foto;
    bool operator==(const Ficha &) const = default;
};

// O que uma gravação deu
struct Gravacao
{
    int id = 0; // a pessoa gravada (a nova recebe o seu id aqui)
};

// A ficha da pessoa, com se está ativa; falso (nada mudado) quando não há a pessoa ou a leitura falhou
bool ler(int id, Ficha *ficha, bool *ativa = nullptr, QString *erro = nullptr);

// Grava a ficha na pessoa idAtual, ou numa pessoa nova com idAtual 0, numa transação. Falso quando
// algo não foi gravado (ou o nível do usuário em "pessoas" não deixa); então nada foi gravado.
bool gravar(int idAtual, const Ficha &ficha, Gravacao *resultado, QString *erro = nullptr);

// Uma pessoa da tela Pessoas e do painel da ficha
struct ItemDaLista
{
    int id = 0;
    bool ativo = true;
    QString nome;
    QString cpfCnpj;
    QString celular;
    QString email;
    QString cidade; // cidade aparada, seguida de "/" e a UF quando há UF
    QString vinculos;
    QByteArray chaveAlfabetica; // chaveAlfabetica(nome), calculada uma vez na leitura
};

struct LeituraDasListas;

// As pessoas de listar(), como lidas e já na ordem pedida. Os textos ficam como vieram do banco
// (UTF-8, num bloco só) e viram QString só quando pedidos: a tela pede só as linhas que desenha, em
// vez de montar seis textos por pessoa a cada carga.
class Lista
{
public:
    int tamanho() const { return int(m_linhas.size()); }
    int id(int linha) const { return m_linhas[size_t(linha)].id; }
    bool ativo(int linha) const { return m_linhas[size_t(linha)].ativo; }
    // O texto de ItemDaLista na coluna de ordenarParaATela (0 nome, 1 CPF/CNPJ, 2 celular, 3 e-mail,
    // 4 cidade com a UF, 5 vínculos)
    QString texto(int linha, int coluna) const;
    // Quantos QChar tem texto(linha, coluna), sem montá-lo
    qsizetype tamanhoDoTexto(int linha, int coluna) const;
    // A linha da pessoa; -1 quando ela não está na lista
    int linhaDoId(int id) const;
    ItemDaLista item(int linha) const;

private:
    friend struct LeituraDasListas;
    static constexpr int textosPorPessoa = 5; // nome, documento, celular, e-mail, cidade
    struct Linha
    {
        int id = 0;
        int lida = 0; // a posição da pessoa na leitura (os textos e os vínculos)
        bool ativo = true;
    };
    BlocoDeTextos m_textos;
    QStringList m_vinculos; // na ordem da leitura; os textos iguais compartilhados
    std::vector<Linha> m_linhas; // na ordem da tela
};

// As pessoas da tela Pessoas (buscaNaCidade true) e do painel da ficha (false), com o texto dos
// vínculos. O filtro de papel respeita a marcação à mão; sem comInativas só as ativas. A busca segue
// buscaDaLista. Na ordem de ordenarParaATela pela coluna dada ou, com coluna -1, na ordem alfabética
// de DbLocal::ordemAlfabetica do nome (empates pelo id). Vazio quando a consulta falhou.
Lista listar(const QString &filtroPapel, bool comInativas, const QString &busca, bool buscaNaCidade, int coluna = -1,
             bool decrescente = false);
// O mesmo, cada pessoa com os seus textos já montados
QVector<ItemDaLista> lista(const QString &filtroPapel, bool comInativas, const QString &busca, bool buscaNaCidade,
                           int coluna = -1, bool decrescente = false);

// A ordem da tela Pessoas por uma coluna (0 nome, 1 CPF/CNPJ, 2 celular, 3 e-mail, 4 cidade,
// 5 vínculos): a de chaveDeColacao; chave vazia sempre no fim; empate pelo nome guardado, no mesmo
// sentido; o que ainda empata vai na ordem alfabética do banco (e pelo id), nos dois sentidos.
void ordenarParaATela(QVector<ItemDaLista> &itens, int coluna, bool decrescente);

// A chave, comparada byte a byte, da ordem de um colador pt-BR sem caixa com números como números:
// acento e caixa não contam (o acento só desempata), números pelo valor, brancos e pontuação antes
// dos números e estes antes das letras. Calculada uma vez por linha, sem o colador (caro demais
// para dezenas de milhares de linhas a cada tecla).
QByteArray chaveDeColacao(const QString &texto);

// Uma pessoa do escolhedor
struct ItemDoEscolhedor
{
    int id = 0;
    QString nome;
    QString cpfCnpj;
    QString celular;
    bool temPapel = false; // tem o papel desejado
};

// As pessoas de listarParaEscolher(), como lidas e já na ordem (os textos como em Lista)
class ListaDoEscolhedor
{
public:
    int tamanho() const { return int(m_linhas.size()); }
    int id(int linha) const { return m_linhas[size_t(linha)].id; }
    bool temPapel(int linha) const { return m_linhas[size_t(linha)].temPapel; }
    // 0 nome, 1 CPF/CNPJ, 2 celular
    QString texto(int linha, int coluna) const;
    ItemDoEscolhedor item(int linha) const;

private:
    friend struct LeituraDasListas;
    static constexpr int textosPorPessoa = 3;
    struct Linha
    {
        int id = 0;
        int lida = 0;
        bool temPapel = false;
    };
    BlocoDeTextos m_textos;
    std::vector<Linha> m_linhas; // na ordem da tela
};

// As pessoas ativas do escolhedor (menos deixarDeFora), as do papel desejado primeiro e, em cada grupo,
// na ordem alfabética do nome. A busca segue buscaDoEscolhedor. Vazio quando a consulta falhou.
ListaDoEscolhedor listarParaEscolher(const QString &busca, int deixarDeFora, const QString &papelDesejado);
// O mesmo, cada pessoa com os seus textos já montados
QVector<ItemDoEscolhedor> paraEscolher(const QString &busca, int deixarDeFora, const QString &papelDesejado);

// As duas regras de busca, lado a lado, cada uma como a sua tela a descreve; ambas sobre os textos
// guardados, com LIKE (sem caixa só nas letras sem acento); "%" e "_" valem como letras, não como curingas.
// - da lista (tela Pessoas e painel da ficha): nome, documento como guardado, documento sem ".", "-",
//   "/" e brancos, celular sem "(", ")", "-" e brancos, e-mail e, na tela Pessoas, a cidade;
// - do escolhedor: nome, documento sem ".", "-" e "/", celular sem "(", ")", "-" e brancos.
// Sem dígitos na busca, documento e celular sem pontuação não casam com nada.
// A condição SQL (colunas sem apelido) e os valores a ligar, na ordem.
struct Condicao
{
    QString sql;
    QList<QString> valores;
};
Condicao buscaDaLista(const QString &busca, bool naCidade);
Condicao buscaDoEscolhedor(const QString &busca);

// A chave da ordem alfabética de DbLocal::ordemAlfabetica calculada aqui, uma vez por nome: a
// primeira letra sem acento e minúscula, o resto minúsculo sem os acentos comuns, e o nome guardado.
// Comparada byte a byte dá a mesma ordem que o ORDER BY daquela expressão.
QByteArray chaveAlfabetica(const QString &nome);
QByteArray chaveAlfabetica(QByteArrayView nomeUtf8);

// "%1 (%2 %3)": o nome, "CPF" ou "CNPJ" e o documento guardado; só o nome sem documento; vazio sem a pessoa
QString nomeComDocumento(int idPessoa);
// O mesmo texto de muitas pessoas de uma vez (numa consulta, para as listas): o id de cada uma que existe
QHash<qint64, QString> nomesComDocumento(const QList<qint64> &ids);

// O nome de outra pessoa (ativa ou não) com exatamente este documento; vazio quando não há
QString nomeComOMesmoDocumento(const QString &documento, int idAtual);

// O contrato ativo em que a pessoa é inquilina (o primeiro achado); 0 sem nenhum
int contratoAtivoComoInquilina(int idPessoa);

// Inativa (ativa = false, pede o nível de excluir) ou reativa a pessoa (o de alterar)
bool definirAtiva(int idPessoa, bool ativa, QString *erro = nullptr);

// Apaga a pessoa e as linhas só dela, numa transação; recusa quando algo ainda se refere a ela
bool excluir(int idPessoa, QString *erro = nullptr);

} // namespace Pessoas
