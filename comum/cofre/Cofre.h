#pragma once

#include <QString>

// O cofre de credenciais do sistema (Keychain no macOS, cofre do Windows, Secret Service no Linux).
// Cada item fica sob um serviço e uma conta e leva o rótulo "Ondrel Tec - " + serviço.
// As operações esperam o cofre num laço de eventos local, com prazo: um cofre que não responde
// conta como cofre ausente, nunca trava o programa.
class Cofre
{
public:
    enum class Leitura { Encontrado, NaoEncontrado, SemCofre };

    static Leitura ler(const QString &servico, const QString &conta, QString *valor);
    // Falso quando não gravou; semCofre diz se foi porque o sistema não tem cofre (e não uma recusa).
    static bool gravar(const QString &servico, const QString &conta, const QString &valor, bool *semCofre = nullptr);
    static void apagar(const QString &servico, const QString &conta);

    // O nome do item no cofre
    static QString rotulo(const QString &servico);
};
