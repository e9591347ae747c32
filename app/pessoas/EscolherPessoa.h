#pragma once

#include <QString>

class QWidget;

// Escolha de uma pessoa do cadastro e o nome seguido do CPF ou CNPJ.
namespace EscolherPessoa {

// Id da pessoa escolhida, ou 0 quando cancelado
int escolher(QWidget *dono, const QString &titulo, int deixarDeFora, const QString &papelDesejado);
QString nomeComDocumento(int idPessoa);

} // namespace EscolherPessoa
