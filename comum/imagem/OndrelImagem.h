#pragma once

#include <QString>
#include <QStringList>

class QImageReader;

// A leitura de figuras escolhidas pelo usuário (fotos, logotipos, plantas): a caixa de arquivos oferece só os
// formatos que este computador lê, e a recusa diz o motivo em português (o errorString do Qt vem em inglês).
namespace OndrelImagem {

// "Imagens (*.jpg *.png ...)" com as extensões dadas que este computador lê, na ordem dada
QString filtro(const QStringList &extensoes, const QString &legenda = QStringLiteral("Imagens"));

// Por que o leitor não leu o arquivo: HEIC, figura grande demais para o limite de memória, arquivo sumido,
// formato que não é lido aqui, dados danificados
QString motivo(const QImageReader &leitor, const QString &arquivo);

} // namespace OndrelImagem
