#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>

// Os bytes compactados no formato do qCompress (4 bytes big-endian com o tamanho, depois o fluxo zlib)
// abertos sem confiar no tamanho declarado: o qUncompress reserva de saída o que os 4 bytes dizem (até
// 4 GiB por 9 bytes de entrada) antes de descompactar. Aqui nada é reservado além do que sai, um
// tamanho acima do limite de quem chama é recusado antes de começar, e o resultado tem de ter
// exatamente o tamanho declarado.
namespace Compactado {

// Falso (e a saída vazia) quando não abre: tamanho declarado acima do limite (*acimaDoLimite),
// zlib estragado, bytes a mais ou a menos que os declarados
bool abrir(const QByteArray &compactado, qint64 limite, QByteArray *saida, bool *acimaDoLimite = nullptr);

// Aos pedaços, para resultados grandes (um banco inteiro): cada pedaço de entrada vai para dar(), e o
// que sai dele vai para o receptor, sem juntar nada na memória
class Fluxo
{
public:
    using Receptor = std::function<bool(const char *dados, qint64 tamanho)>;
    Fluxo(qint64 limite, Receptor receptor);
    ~Fluxo();
    Fluxo(const Fluxo &) = delete;
    Fluxo &operator=(const Fluxo &) = delete;

    // Falso na primeira falha: cabeçalho acima do limite, zlib estragado, mais bytes que os declarados,
    // dados depois do fim do zlib ou o receptor que recusou (depois disso tudo é recusado)
    bool dar(const char *dados, qint64 tamanho);
    // O zlib fechou com exatamente o tamanho declarado
    bool terminou() const;
    // O tamanho que o cabeçalho declara; -1 enquanto os 4 bytes não chegaram
    qint64 declarado() const;
    // A falha foi do receptor (e não dos dados)
    bool receptorFalhou() const;

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

} // namespace Compactado
