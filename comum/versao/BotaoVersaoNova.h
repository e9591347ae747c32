#pragma once

#include "comum/versao/OndrelVersao.h"

#include <QPushButton>
#include <QString>
#include <functional>

class QNetworkAccessManager;
class QTimer;

namespace OndrelVersao {

// Botão da barra de status: some enquanto não há versão nova no site de downloads; quando há,
// aparece e, confirmado, fecha a janela (pela função dada) e abre o atualizador.
// Busca 20 s depois de criado e depois a cada 12 horas.
class BotaoVersaoNova final : public QPushButton
{
    Q_OBJECT
public:
    BotaoVersaoNova(QNetworkAccessManager *rede, const Programa &programa, std::function<bool()> fechar,
                    QWidget *parent = nullptr);

    // Busca agora (além das buscas programadas)
    void verificar();
    QString versaoNova() const { return m_versaoNova; }

Q_SIGNALS:
    // Ao fim de cada busca, com ou sem resposta
    void verificado();

private:
    void aoClicar();

    QNetworkAccessManager *m_rede;
    Programa m_programa;
    std::function<bool()> m_fechar;
    QTimer *m_periodico;
    QString m_versaoNova;
    QString m_notas;
};

} // namespace OndrelVersao
