#pragma once

#include "comum/credito/ConsultaCreditoTelas.h"

#include <QString>

class QWidget;

// O lado do produto das telas de crédito: abrir uma consulta guardada, o acesso às configurações, a pessoa
// consultada e os endereços do SPC.
namespace ConsultaCreditoTela {

// Abre a consulta guardada (pede o nível "Só ver" em Crédito); volta quando a janela fecha
void mostrar(QWidget *parent, qint64 idConsulta);
// As configurações do banco e o direito do usuário de alterá-las
ConsultaCreditoTelas::Armazem armazem();
// A pessoa a consultar: o nome, os dígitos do CPF/CNPJ e o tipo pelos dígitos (14: "J"; 11: "F")
ConsultaCreditoTelas::Alvo alvoDaPessoa(int idPessoa);
// Os endereços do SPC: TARVELO_SPC_PRODUCAO e TARVELO_SPC_TREINAMENTO (só https://) ou os padrões
void aplicarEnderecos();

} // namespace ConsultaCreditoTela

// A página "Consulta de crédito" das configurações
class ConsultaCreditoConfig : public ConsultaCreditoTelas::Configuracao
{
public:
    explicit ConsultaCreditoConfig(QWidget *parent = nullptr);
};
