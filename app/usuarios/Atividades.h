#pragma once

#include <QSqlDatabase>
#include <QString>

// Registro de atividades (quem incluiu, alterou ou excluiu o quê).
class Atividades
{
public:
    // Acrescenta a coluna dados a um registro antigo que não a tem.
    static bool garantirColunas(QSqlDatabase &db, QString *erro = nullptr);
    // A tabela atividade_sessao e os gatilhos de auditoria.
    static bool preparar(QSqlDatabase &db, QString *erro = nullptr);
    // Grava a entrada de um usuário no registro.
    static void iniciarSessao(const QString &login, const QString &computador);
    // Grava a saída do usuário (ao fechar a janela principal).
    static void encerrarSessao();
    // Escritas em nome do usuário que não devem entrar no registro (verdadeiro pausa).
    static void pausar(bool pausa);
};
