#pragma once

#include "comum/texto/OndrelTexto.h"

#include <QMessageBox>
#include <QString>

class QWidget;

// O único jeito de pôr na tela um texto que traz dados (o campo de um registro, um nome de arquivo, a
// resposta de um servidor): sempre como texto, nunca como formatação. O Qt mostra como HTML todo texto que
// "parece" marcação (Qt::AutoText); um nome como "<b>Sol</b> <img src=x>" viraria negrito e imagem, um
// texto vindo do portal poderia esconder palavras do que a equipe aprova. Aqui o texto aparece como foi
// digitado, com as quebras de linha. São as mesmas funções do OndrelTexto dos módulos compartilhados (que
// não veem o produto; cada uma está descrita lá), com duas a mais das telas.
namespace TextoPuro {

using OndrelTexto::abrirEndereco;
using OndrelTexto::avisar;
using OndrelTexto::caixa;
using OndrelTexto::caixaHtml;
using OndrelTexto::dica;
using OndrelTexto::enderecoWeb;
using OndrelTexto::erro;
using OndrelTexto::escapar;
using OndrelTexto::informar;
using OndrelTexto::juntarDica;
using OndrelTexto::novoRotulo;
using OndrelTexto::perguntar;
using OndrelTexto::prepararCaixa;
using OndrelTexto::prepararDialogo;
using OndrelTexto::rotulo;

// Sim ou Não, com o Não de padrão: verdadeiro só com o Sim
bool confirmar(QWidget *pai, const QString &titulo, const QString &texto);
// Informação quando deu certo, aviso quando não
void resultado(QWidget *pai, bool ok, const QString &titulo, const QString &texto);

} // namespace TextoPuro
