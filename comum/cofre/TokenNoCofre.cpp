#include "cofre/TokenNoCofre.h"

namespace TokenNoCofre {

namespace {
struct Config
{
    QString servico;
    QString pasta;
    std::function<QString()> leitor;
    std::function<void(const QString &)> escritor;
};
Config &config()
{
    static Config c;
    return c;
}
} // namespace

void configurar(const QString &servico, const QString &pastaDeDados, std::function<QString()> leitor,
                std::function<void(const QString &)> escritor)
{
    config() = Config{servico, pastaDeDados, std::move(leitor), std::move(escritor)};
}

} // namespace TokenNoCofre
