#pragma once

class QWidget;

// Diálogos dos chamados e do portal abertos de outras telas.
namespace ChamadosTela {

// O diálogo "Acesso ao portal": o link pessoal do inquilino (do contrato dado) ou do proprietário
void darAcessoAoPortal(QWidget *pai, int idPessoa, int idContrato, bool comoInquilino);

} // namespace ChamadosTela
