#pragma once

#include "lancamentos/Lancamentos.h"

#include <QStringList>

class QWidget;

// O diálogo de uma cobrança mensal do contrato ("Incluir cobrança mensal" / "Mudar cobrança mensal").
namespace EncargoDialog {

// Edita a cobrança; verdadeiro quando o usuário confirmou (a cobrança recebe os campos do diálogo)
bool editar(QWidget *pai, Lancamentos::Encargo *encargo, bool nova);
// As quatro colunas da linha na tabela da ficha: "Cobrança", "Valor", "Quando", "Fica com"
QStringList textosDaLinha(const Lancamentos::Encargo &encargo);

} // namespace EncargoDialog
