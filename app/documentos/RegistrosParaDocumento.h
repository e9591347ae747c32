#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// As linhas dos escolhedores da tela de documentos: de que registro emitir um documento. Uma
// consulta que falha dá a lista vazia (o escolhedor mostra "nenhum por enquanto").
namespace RegistrosParaDocumento {

// Um registro a escolher: o id e os textos das colunas, o primeiro na primeira
struct Registro
{
    int id = 0;
    QStringList colunas;
};

// Os contratos, os ativos antes, cada grupo do id maior para o menor: título, início, situação
QList<Registro> contratos();
// Os 300 lançamentos pagos mais recentes: quem pagou, o quê, mês, valor pago, pago em
QList<Registro> lancamentosPagos();
// Os condomínios ativos por nome: nome, cidade
QList<Registro> condominios();
// As vendas, as em andamento antes: título, etapa
QList<Registro> vendas();

} // namespace RegistrosParaDocumento
