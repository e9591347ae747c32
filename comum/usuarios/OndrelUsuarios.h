#pragma once

#include <QMap>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

// Módulo de usuários da Ondrel: textos dos níveis, hash das senhas, permissões em JSON e o
// esconder de botões. Não sabe nada do produto que o usa.
namespace OndrelUsuarios {

// 0 "Sem acesso", 1 "Só ver", 2 "Alterar", qualquer outro "Alterar e excluir"
QString textoDoNivel(int nivel);

// Argon2id (libsodium, operações 2, memória 64 MiB) sobre os bytes UTF-8 da senha; vazio na falha
QString hashDaSenha(const QString &senha, QString *erro = nullptr);
bool senhaConfere(const QString &hash, const QString &senha);

QMap<QString, int> permissoesDeJson(const QString &texto);
QString jsonDePermissoes(const QMap<QString, int> &permissoes);

// Esconde os botões de widget que o predicado escolher e os mantém escondidos enquanto a tela viver
void esconderBotoes(QWidget *widget, const std::function<bool(QPushButton *)> &escolher);

} // namespace OndrelUsuarios
