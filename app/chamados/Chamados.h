#pragma once

#include <QList>
#include <QString>

// Chamados de conserto e os acessos ao portal do inquilino e do proprietário.
namespace Chamados {

// Um acesso ao portal dado a uma pessoa
struct AcessoPortal
{
    QString id_acesso;
    QString papel; // 'inquilino' ou 'locador'
    QString link;
    QString expira_em; // data e hora ISO 8601
    int id_pessoa = 0;
    int id_contrato = 0;
    bool revogado = false;
};

// Os acessos da pessoa, os mais novos primeiro
QList<AcessoPortal> acessosDaPessoa(int idPessoa);

} // namespace Chamados
