#pragma once

#include <QString>

class QSqlDatabase;

// Os segredos deste computador que o banco guarda onde o sistema não tem cofre de credenciais
// (meu_cadastro.token_api e meu_cadastro.backup_chave_dados) nunca ficam numa cópia do banco que
// sai sem cifra: a cópia do dia, a de antes de atualizar e a foto da rede passam por aqui antes de
// ganhar o nome. Com o secure_delete, o valor apagado não fica nos bytes soltos das páginas.
namespace Segredos {

// Esvazia as duas colunas (as que o esquema tiver) na conexão dada; falso com o erro do driver
bool limpar(QSqlDatabase &db, QString *erro = nullptr);
// O mesmo num arquivo de cópia, por uma conexão própria (o diário fica na memória, para o valor
// antigo não passar por um arquivo ao lado)
bool limparCopia(const QString &caminho, QString *erro = nullptr);

} // namespace Segredos
