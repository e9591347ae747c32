#pragma once

#include <QMap>
#include <QString>

#include <functional>

// Os valores dos campos de um registro de um contexto (contrato, lançamento, pessoa, condomínio, venda),
// lidos do banco a cada chamada, para o motor preencher os modelos.
namespace ValoresDocumento {

// O que os valores pedem a outros subsistemas (imóveis, lançamentos, cobranças, vendas). Quem os inclui
// todos (a partida) os entrega antes de DocumentosTarvelo::configurar: os documentos não incluem esses
// subsistemas, que por sua vez emitem documentos. Sem a função, a descrição e o endereço do imóvel
// ficam vazios e os códigos saem como estão guardados.
struct Vizinhos
{
    std::function<QString(int idImovel)> descricaoDoImovel;        // Imoveis::descricao
    std::function<QString(int idImovel)> enderecoDoImovel;         // Imoveis::enderecoCompleto
    std::function<QString(const QString &tipo)> nomeDoTipo;        // Lancamentos::nomeDoTipo
    std::function<QString(const QString &mes)> competenciaBr;      // Lancamentos::competenciaBr
    std::function<QString(const QString &forma)> formaDaCobranca;  // Cobrancas::nomeDaForma
    std::function<QString(const QString &forma)> formaDaVenda;     // Vendas::nomeDaForma
    std::function<QString(qint64 idVenda)> tituloDaVenda;           // Vendas::titulo
    std::function<QString(const QString &etapa)> etapaDaVenda;      // Vendas::nomeDaEtapa
    std::function<QString(const QString &tipo)> nomeDaGarantia;     // Contratos::nomeDaGarantia
};
void definirVizinhos(const Vizinhos &vizinhos);
const Vizinhos &vizinhos();

// Os valores por chave; chave ausente (ou vazia) sai "[preencher]". As sete chaves de qualificação e a lista
// de débitos já vêm em HTML, o resto é texto puro.
QMap<QString, QString> valoresDoRegistro(const QString &contexto, int idRegistro);

// Os textos pedidos aos vizinhos, com o que fica quando a função não foi entregue
QString descricaoDoImovel(int idImovel);
QString enderecoDoImovel(int idImovel);
QString nomeDoTipo(const QString &tipo);
QString competenciaBr(const QString &mes);
// "Venda nº 15" sem a função
QString tituloDaVenda(qint64 idVenda);
QString etapaDaVenda(const QString &etapa);
// A modalidade de garantia pelo nome ("Caução (depósito)"), como um documento jurídico a escreve
QString nomeDaGarantia(const QString &tipo);

} // namespace ValoresDocumento
