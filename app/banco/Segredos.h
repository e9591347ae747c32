#pragma once

#include <QByteArray>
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

// Um segredo que precisa ficar no banco (onde não há cofre) vai selado sob a chave deste computador,
// que fica fora do banco: no cofre de credenciais ou, sem cofre, nas configurações do usuário,
// legíveis só por ele. Uma cópia do banco sozinha não abre nada.
// O texto a guardar ("sl1:" + base64); vazio quando não deu para selar (sem chave deste computador)
QString selar(const QByteArray &segredo);
// O segredo de volta; vazio quando o texto não é selado ou não abre neste computador
QByteArray abrir(const QString &selado);
// O texto guardado é um segredo selado (e não um valor puro de um banco antigo)
bool ehSelado(const QString &guardado);
// Esquece a chave deste computador em memória (os testes trocam de pasta de dados)
void esquecerChaveDoComputador();

} // namespace Segredos
