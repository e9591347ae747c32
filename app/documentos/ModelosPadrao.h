#pragma once

#include <QList>
#include <QString>

// Os modelos de documento que vêm com o programa, em três levas (versões).
namespace ModelosPadrao {

struct ModeloPadrao
{
    QString nome;
    QString contexto;
    QString html;
};

// Leva 1 numa tabela de modelos vazia, e as levas 2 e 3 junto (a versão vai a "3")
void criarModelosPadrao();
// Põe as levas que faltam por nome conforme modelos_padrao_versao e sobe a versão
void atualizarModelosPadrao();
QList<ModeloPadrao> modelosPadraoVersao1();
QList<ModeloPadrao> modelosPadraoVersao2();
QList<ModeloPadrao> modelosPadraoVersao3();

} // namespace ModelosPadrao
