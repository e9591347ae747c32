#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// A rede de computadores da imobiliária nas Configurações ("Usuários e rede"): ligar a rede, entrar
// numa rede, sincronizar na hora, os computadores com o estado de cada um, o responsável, tirar e
// reativar, o histórico e, em último caso, pular o lote recebido que não entra. Não guarda dado
// nenhum: tudo passa por SyncRede.
class RedeAba : public QWidget
{
    Q_OBJECT
public:
    explicit RedeAba(QWidget *parent = nullptr);

    void ligar();
    void carregarComputadores();
    void atualizar();
    // O número do computador da linha atual; 0 sem linha, sem seleção ou com um número que não se lê
    int selecionado() const;

private:
    void entrar();
    void sincronizarAgora();
    void historico();
    void tornarResponsavel();
    void tirarDaRede();
    void reativar();
    void pularLote();
    // A mensagem da operação numa caixa "Rede" e a lista de novo
    void mostrarResultado(bool ok, const QString &texto);
    bool selecionadoRevogado() const;

    QLabel *m_situacao = nullptr;
    QLineEdit *m_nome = nullptr;
    QPushButton *m_ligar = nullptr;
    QPushButton *m_entrar = nullptr;
    QPushButton *m_sincronizar = nullptr;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_atualizarLista = nullptr;
    QPushButton *m_historico = nullptr;
    QPushButton *m_responsavel = nullptr;
    QPushButton *m_tirar = nullptr;
    QPushButton *m_reativar = nullptr;
    QPushButton *m_pular = nullptr;
    QLabel *m_arquivoParado = nullptr;
    QTimer *m_temporizador = nullptr;
    bool m_ligando = false;
};
