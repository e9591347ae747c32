#pragma once

#include "crm/Crm.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

// O que os arquivos dos interessados dividem entre si e ninguém de fora chama.
namespace Crm::Interno {

// Agora, na hora local, como o banco guarda ("yyyy-MM-dd HH:mm:ss")
QString agoraTexto();
QString textoDataHora(const QDateTime &quando);
// O valor a gravar: o texto, ou um texto nulo quando não há data
QVariant valorDataHora(const QDateTime &quando);
// Vazio dá uma data inválida; senão "yyyy-MM-dd HH:mm:ss" e, quando não dá, ISO 8601
QDateTime lerDataHora(QStringView texto);
QDateTime lerDataHora(QByteArrayView utf8);

// As gravações sem a conferência do nível (a busca do site grava para quem abriu a lista)
int salvarSemConferir(const Interessado &interessado, QString *erro);
int registrarSemConferir(const Atividade &atividade, QString *erro);

} // namespace Crm::Interno
