#pragma once

#include <QString>

class QWidget;

// O tarvelo no motor de documentos: contextos, campos, valores, modelos padrão, títulos e a emissão.
namespace DocumentosTarvelo {
// Configura o motor na partida, garante a tabela de modelos e atualiza os modelos padrão
void configurar();
// Emite um documento de um modelo do contexto para o registro (diálogo modal "Emitir documento — " + título);
// cada PDF feito fica em documentos_emitidos. Emitir e guardar pedem o nível de alterar no módulo da
// tela que emite (modulo: "contratos", "pessoas"...; sem ele, o de Documentos); sem o nível, a recusa e
// nada se abre.
void emitir(QWidget *pai, const QString &contexto, int idRegistro, const QString &titulo,
            const QString &modulo = QStringLiteral("documentos"));
// "Apto 101 - Ana" (imóvel e primeiro locatário); "Contrato 2-15" quando não há o contrato
QString tituloDoContrato(int idContrato);
// "Ana - 03-2025" (pagador e mês); "Lançamento 15" quando não há o lançamento
QString tituloDoLancamento(int idLancamento);
}
