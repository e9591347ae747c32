#include "comuns/TrabalhoDeFundo.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace TrabalhoDeFundo {

namespace {

struct Registro
{
    std::mutex trava;
    std::vector<std::weak_ptr<Andamento>> vivos;
    std::function<void(const QString &)> vigia;
    std::atomic<int> rodando{0};
    bool ligouSaida = false;
};

Registro &registro()
{
    static Registro r;
    return r;
}

// Na linha da janela, pela aplicação (que vive mais que qualquer dono); sem aplicação, nada chega
void naJanela(std::function<void()> f)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

// O conjunto de linhas dos trabalhos: próprio, com pelo menos quatro linhas, para que a cópia do fechamento
// não espere numa fila atrás de uma foto da rede numa máquina de poucos núcleos. Filho da aplicação, que no
// fim espera as linhas dele (os trabalhos já cancelados param no próximo passo)
QThreadPool *conjunto()
{
    static QPointer<QThreadPool> proprio;
    if (!proprio) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return QThreadPool::globalInstance();
        proprio = new QThreadPool(app);
        proprio->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
    }
    return proprio;
}

} // namespace

struct Execucao
{
    static void ligarEnvio(Andamento &a, std::function<void(const QString &, int)> enviar) { a.m_enviar = std::move(enviar); }
};

void Andamento::informar(const QString &passo, int porcento)
{
    std::function<void(const QString &, int)> enviar;
    bool passoNovo = false;
    {
        std::lock_guard<std::mutex> t(m_trava);
        if (passo == m_passo && porcento == m_porcento)
            return;
        passoNovo = passo != m_passo;
        m_passo = passo;
        m_porcento = porcento;
        enviar = m_enviar;
    }
    if (enviar)
        enviar(passo, porcento);
    if (passoNovo) {
        std::function<void(const QString &)> vigia;
        {
            std::lock_guard<std::mutex> t(registro().trava);
            vigia = registro().vigia;
        }
        if (vigia)
            vigia(passo);
    }
}

namespace {

// O que quem começou entregou, guardado e chamado só na linha da janela (a linha do trabalho manda só o
// número do trabalho e os valores): nada do que é da janela é copiado ou destruído em outra linha
struct Chamadas
{
    QPointer<QObject> dono;
    bool temDono = false;
    std::function<void(bool)> aoTerminar;
    std::function<void(const QString &, int)> aoAndar;
};

QHash<quint64, Chamadas> &chamadas()
{
    static QHash<quint64, Chamadas> c;
    return c;
}

} // namespace

std::shared_ptr<Andamento> rodar(QObject *dono, std::function<void(Andamento &)> trabalho,
                                 std::function<void(bool cancelado)> aoTerminar,
                                 std::function<void(const QString &passo, int porcento)> aoAndar)
{
    static quint64 proximo = 0;
    const quint64 numero = ++proximo;
    Registro &r = registro();
    auto andamento = std::make_shared<Andamento>();
    chamadas().insert(numero, Chamadas{dono, dono != nullptr, std::move(aoTerminar), std::move(aoAndar)});
    Execucao::ligarEnvio(*andamento, [numero](const QString &passo, int porcento) {
        naJanela([numero, passo, porcento]() {
            const auto it = chamadas().constFind(numero);
            if (it != chamadas().cend() && it->aoAndar && (!it->temDono || it->dono))
                it->aoAndar(passo, porcento);
        });
    });
    if (dono) {
        std::weak_ptr<Andamento> fraco = andamento;
        QObject::connect(dono, &QObject::destroyed, [fraco]() {
            if (auto a = fraco.lock())
                a->cancelar();
        });
    }
    {
        std::lock_guard<std::mutex> t(r.trava);
        r.vivos.erase(std::remove_if(r.vivos.begin(), r.vivos.end(), [](const std::weak_ptr<Andamento> &w) { return w.expired(); }),
                      r.vivos.end());
        r.vivos.push_back(andamento);
        // O programa saindo: a aplicação espera os trabalhos do conjunto, que param no próximo passo
        if (!r.ligouSaida && QCoreApplication::instance()) {
            r.ligouSaida = true;
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &cancelarTodos);
        }
    }
    r.rodando.fetch_add(1);
    conjunto()->start([andamento, numero, trabalho = std::move(trabalho)]() {
        trabalho(*andamento);
        const bool cancelado = andamento->cancelado();
        naJanela([numero, cancelado]() {
            Chamadas c = chamadas().take(numero);
            if (c.aoTerminar)
                c.aoTerminar(cancelado);
        });
        registro().rodando.fetch_sub(1);
    });
    return andamento;
}

void cancelarTodos()
{
    Registro &r = registro();
    std::lock_guard<std::mutex> t(r.trava);
    for (const std::weak_ptr<Andamento> &w : r.vivos)
        if (auto a = w.lock())
            a->cancelar();
}

int emAndamento() { return registro().rodando.load(); }

void vigiarPassos(std::function<void(const QString &passo)> vigia)
{
    std::lock_guard<std::mutex> t(registro().trava);
    registro().vigia = std::move(vigia);
}

} // namespace TrabalhoDeFundo
