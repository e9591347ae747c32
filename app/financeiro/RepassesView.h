#pragma once

#include "comuns/TelaBase.h"

#include "financeiro/Repasses.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

// Tela "Repasses": o que repassar a cada proprietário no mês, com a situação de cada repasse.
class RepassesView : public TelaBase
{
    Q_OBJECT
public:
    explicit RepassesView(QWidget *parent = nullptr);

    void carregar();
    void atualizarBotoes();
    QString competencia() const;
    void mudarMes(int meses);
    int linhaSelecionada() const;

    void editarDescontos();
    void repassar();
    void desfazer();
    void extrato();
    void mandarExtrato(int idPessoa);
    void comissoes();

private:
    // O aviso que não foi (por proprietário e mês), para mandar de novo só o canal que falhou
    struct AvisoQueFalhou
    {
        QString proprietario;
        bool email = false;
        bool whatsapp = false;
        QString mensagem;
    };

    // A regra única de "dá para repassar": tem proprietário e não está repassado (o líquido pode ser zero ou
    // negativo: o mês fica registrado com o que o proprietário deve)
    static bool podeRepassar(const Repasses::Linha &linha);
    // "o proprietário deve R$ 576,66" de um líquido negativo
    static QString textoDoQueDeve(double valor);
    static QString chaveDoAviso(const QString &competencia, int idPessoa);
    void duploClique();
    void mandarDeNovo();
    // O aviso em dois passos (e-mail, depois WhatsApp), cada um só quando pedido
    void avisar(int idPessoa, const QString &proprietario, bool porEmail, bool porWhatsApp);
    void fimDoAviso(int idPessoa, const QString &mes, const QString &proprietario, bool tentouEmail, bool emailFoi,
                    const QString &msgEmail, bool tentouWhatsApp, bool whatsappFoi, bool semCanal, const QString &msgWhatsApp);
    void mostrarAvisos();

    QDate m_mes;
    QList<Repasses::Linha> m_linhas;

    QLabel *m_rotuloMes = nullptr;
    QTableWidget *m_tabela = nullptr;
    QLabel *m_resumo = nullptr;
    QLabel *m_avisos = nullptr;
    QPushButton *m_descontos = nullptr;
    QPushButton *m_repassar = nullptr;
    QPushButton *m_desfazer = nullptr;
    QPushButton *m_extrato = nullptr;
    QPushButton *m_avisar = nullptr;
    QPushButton *m_mandarDeNovo = nullptr;

    QMap<QString, AvisoQueFalhou> m_avisosQueFalharam;
    // Avisos ainda no caminho (mês|proprietário): não sai um segundo igual enquanto o primeiro não volta
    QSet<QString> m_avisando;
};
