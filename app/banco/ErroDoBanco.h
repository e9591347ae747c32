#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// O texto que o usuário lê de um erro do banco. Disco cheio, banco ocupado, arquivo ou pasta que não
// deixam gravar e erro do disco viram uma frase em português, a mesma em toda tela; os outros erros
// (uma restrição, um gatilho que recusou) seguem com o texto do próprio banco, que diz o motivo.
namespace ErroDoBanco {

enum class Tipo {
    Outro,
    DiscoCheio,    // SQLITE_FULL
    Ocupado,       // SQLITE_BUSY, SQLITE_LOCKED
    SoLeitura,     // SQLITE_READONLY
    ErroDoDisco,   // SQLITE_IOERR
    NaoAbre,       // SQLITE_CANTOPEN
};

// O tipo pelo código do SQLite que o driver guardou; sem código (a confirmação da transação não o
// guarda), pelo texto que o SQLite dá a esse código
Tipo tipo(const QSqlError &erro);
// O mesmo a partir de um texto já montado (mensagens que só guardaram o texto do driver)
Tipo tipoDoTexto(const QString &texto);
// A frase de cada tipo; vazia para Outro
QString frase(Tipo tipo);

// O texto para mostrar: a frase do tipo, ou o texto do banco quando ele é de outro tipo
QString texto(const QSqlError &erro);
// O último erro da conexão
QString texto(const QSqlDatabase &db);
// Como texto(), mas dos outros erros só o que o banco disse (sem o "Unable to fetch row" do driver)
QString motivo(const QSqlError &erro);

} // namespace ErroDoBanco
