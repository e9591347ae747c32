#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace TrabalhoDeFundo {
class Andamento;
}

// Segura o trabalho de fundo (TrabalhoDeFundo) no primeiro passo que começa com o texto dado, até o teste
// soltar: enquanto ele espera, a linha da janela segue e o teste olha a tela. Anota os passos vistos e se
// algum rodou na linha da janela. Solta tudo ao sair (nenhum trabalho fica preso depois do teste).
class TravaDeFundo
{
public:
    explicit TravaDeFundo(const QString &passo);
    ~TravaDeFundo();
    TravaDeFundo(const TravaDeFundo &) = delete;
    TravaDeFundo &operator=(const TravaDeFundo &) = delete;

    // Espera (rodando os eventos da linha da janela) o trabalho chegar ao passo; falso depois do prazo
    bool esperarChegar(int ms = 20000);
    bool chegou() const { return m_chegou.load(); }
    void soltar();
    // Os passos na ordem em que começaram
    QStringList passos() const;
    // Algum passo rodou na linha da janela (não devia)
    bool algumNaJanela() const { return m_naJanela.load(); }

    // Espera os trabalhos de fundo acabarem e a linha da janela receber o fim deles
    static bool esperarTodos(int ms = 30000);
    // Começa o trabalho (`comecar` devolve o andamento dele), segura-o no passo, cancela e solta: verdadeiro quando
    // ele chegou ao passo fora da linha da janela e o fim (`acabou`) veio depois
    static bool cancelarNoPasso(const QString &passo, const std::function<std::shared_ptr<TrabalhoDeFundo::Andamento>()> &comecar,
                                const std::function<bool()> &acabou);

private:
    QString m_passo;
    QSemaphore m_solta;
    std::atomic<bool> m_chegou{false};
    std::atomic<bool> m_segurou{false};
    std::atomic<bool> m_naJanela{false};
    mutable QMutex m_trava;
    QStringList m_passos;
};
