#pragma once

#include <QMap>
#include <QString>

// O cadastro da própria imobiliária (tabela meu_cadastro). A imobiliária é sempre a linha de
// menor id: a única que se lê e a única que se grava.
class MeuCadastro
{
public:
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
        // Chaves cep, endereco, nr, complemento, bairro, cidade, uf, como no bloco de endereço
        QMap<QString, QString> endereco;
        QString logotipo;
        QString idSistema;
        QString inicioUso;
    };

    // O que não confere no cadastro (o primeiro achado), para a tela levar o foco ao campo.
    // A UF é conferida pelo bloco de endereço da tela.
    enum class Campo { Nenhum, Nome, CpfCnpj, Email };

    static Dados carregar();
    // Nenhum quando vale; senão o campo e a mensagem em erro.
    static Campo conferir(const Dados &dados, QString *erro = nullptr);
    // Grava os dados do cadastro (sem o logotipo, que é do motor de documentos) na linha de menor
    // id, dentro da transação de quem chama; sem linha, cria a primeira. Preenche dados.id.
    static bool gravar(Dados &dados, QString *erro = nullptr);
    // Põe um token novo na linha do cadastro, de onde o cofre do token o recolhe.
    static bool gravarToken(qint64 id, const QString &token, QString *erro = nullptr);

    static QStringList colunasDoEndereco();
};
