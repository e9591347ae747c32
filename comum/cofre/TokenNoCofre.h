#pragma once

#include <QString>
#include <functional>

// Guarda o token da API web no cofre de credenciais do sistema (ou no banco, sem cofre).
namespace TokenNoCofre {

void configurar(const QString &servico, const QString &pastaDeDados, std::function<QString()> leitor,
                std::function<void(const QString &)> escritor);

} // namespace TokenNoCofre
