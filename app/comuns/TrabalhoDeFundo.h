#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// O trabalho demorado (a cópia do banco, a impressão dos dados, a compactação e a cifra) numa linha de
// execução à parte, para a janela seguir respondendo. O trabalho nunca toca em tela e usa só
// conexões de banco abertas por ele; a linha da janela só começa, mostra o andamento e o resultado, e
// pode cancelar.
namespace TrabalhoDeFundo {

// O que o trabalho enxerga enquanto roda (e o que quem começou guarda para cancelar)
class Andamento
{
public:
    // Alguém cancelou, o dono sumiu ou o programa está fechando: o trabalho para no próximo passo
    bool cancelado() const { return m_cancelado.load(std::memory_order_relaxed); }
    void cancelar() { m_cancelado.store(true, std::memory_order_relaxed); }
    // O passo em que está e quanto dele foi feito (0 a 100; -1 sem número). Chega ao dono na linha da
    // janela; o mesmo passo com o mesmo número não vai de novo
    void informar(const QString &passo, int porcento = -1);

private:
    friend struct Execucao;
    std::atomic<bool> m_cancelado{false};
    std::mutex m_trava;
    QString m_passo;
    int m_porcento = -2;
    std::function<void(const QString &, int)> m_enviar;
};

// Começa o trabalho fora da linha da janela (chamada na linha da janela). aoAndar vem na linha da janela enquanto o dono existe;
// aoTerminar vem nela sempre, uma vez, depois do trabalho (também cancelado ou com o dono já sumido: quem
// passa guarda o que é seu). Sumir o dono cancela o trabalho.
std::shared_ptr<Andamento> rodar(QObject *dono, std::function<void(Andamento &)> trabalho,
                                 std::function<void(bool cancelado)> aoTerminar,
                                 std::function<void(const QString &passo, int porcento)> aoAndar = {});

// Cancela todos os que estão rodando (o programa fechando; também na saída da aplicação)
void cancelarTodos();
// Quantos ainda rodam
int emAndamento();

// Para os testes: chamada na linha do trabalho a cada passo novo informado, antes de ele seguir
void vigiarPassos(std::function<void(const QString &passo)> vigia);

} // namespace TrabalhoDeFundo
