#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// O cadastro da própria imobiliária (tabela meu_cadastro) e o que a tela de Configurações grava
// com ele. A imobiliária é sempre a linha de menor id: a única que se lê e a única que se grava.
class MeuCadastro
{
public:
    struct Endereco
    {
        QString cep;
        QString endereco;
        QString nr;
        QString complemento;
        QString bairro;
        QString cidade;
        QString uf;
        bool operator==(const Endereco &) const = default;
    };

    struct Dados
    {
        qint64 id = 0; // 0: ainda não há linha
        QString tipoPessoa = QStringLiteral("PF");
        QString nome;
        QString cpfCnpj;
        QString creci;
        QString telefone;
        QString celular;
        QString email;
        Endereco endereco;
        QString logotipo;
        QString idSistema;
        QString inicioUso;
        bool operator==(const Dados &) const = default;
    };

    // O que "Salvar" das Configurações grava de uma vez
    struct Ficha
    {
        Dados dados;
        QString token;       // vazio: fica o token guardado
        QString tema;        // chave do tema deste computador
        QString posicaoMenu; // "direita", "esquerda", "cima" ou "baixo"
        bool operator==(const Ficha &) const = default;
    };

    // A gravação de um assunto que entra pela tela (páginas de outros subsistemas): roda dentro da
    // transação do cadastro, sem abrir outra; falso (com a frase em *erro) desfaz tudo.
    using Gravacao = std::function<bool(QString *erro)>;

    // O que não confere no cadastro (o primeiro achado), para a tela levar o foco ao campo.
    // A UF é conferida pelo bloco de endereço da tela.
    enum class Campo { Nenhum, Nome, CpfCnpj, Email };

    static Dados carregar();
    // A ficha como está guardada: o cadastro, o tema e a posição do menu deste computador
    static Ficha carregarFicha();
    // O nome da imobiliária, sem espaços nas pontas; vazio sem cadastro
    static QString nome();
    // O ID Sistema da conta, sem espaços nas pontas; vazio sem cadastro
    static QString idSistema();
    // Se o cofre do token tem um token da API para este computador
    static bool haTokenGuardado();
    // Nenhum quando vale; senão o campo e a mensagem em erro.
    static Campo conferir(const Dados &dados, QString *erro = nullptr);

    // Se o usuário pode mudar as Configurações (nível 2 em "configuracoes"); a recusa em *erro
    static bool podeAlterar(QString *erro = nullptr);

    // "Salvar" das Configurações, numa transação só: o cadastro (e a linha, quando ainda não há),
    // o token novo, o logotipo quando difere do da ficha carregada, o tema e a posição do menu, e
    // as gravações dos assuntos na ordem dada. Confere o nível e os dados antes; qualquer falha
    // desfaz tudo. Preenche ficha.dados.id.
    static bool salvar(Ficha &ficha, const Ficha &carregada, const QList<Gravacao> &assuntos = {},
                       QString *erro = nullptr);

    // Grava os dados do cadastro (sem o logotipo, que é do motor de documentos) na linha de menor
    // id, dentro da transação de quem chama; sem linha, cria a primeira. Preenche dados.id.
    static bool gravar(Dados &dados, QString *erro = nullptr);
    // Põe um token novo na linha do cadastro, de onde o cofre do token o recolhe.
    static bool gravarToken(qint64 id, const QString &token, QString *erro = nullptr);
    // O token guardado na primeira linha do cadastro (onde não há cofre) e a sua troca ali
    static QString tokenDoBanco();
    static bool gravarTokenDoBanco(const QString &token, QString *erro = nullptr);

    // As posições do menu, na ordem da tela; a guardada vale só quando é uma delas
    static const QStringList &posicoesDoMenu();
    static QString posicaoDoMenu();
};
