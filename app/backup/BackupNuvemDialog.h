#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QNetworkAccessManager;
class QPushButton;
class QWidget;

// A janela do backup na nuvem: liga o backup (senha nova e folha de recuperação), mostra se está
// ligado e quando foi o último envio, envia uma cópia na hora, lista as versões guardadas no
// servidor e restaura uma delas (o programa reinicia com ela). Aberta só num computador fora da
// rede ou no responsável pela rede.
class BackupNuvemDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BackupNuvemDialog(QWidget *parent = nullptr);
    ~BackupNuvemDialog() override;

private slots:
    void ativar();
    void ajustarTamanho(bool grande);
    void fazerBackupAgora();
    void carregarVersoes();
    void restaurarSelecionada();

private:
    void atualizarTela();
    // A senha nova do backup, pedida duas vezes; falso quando o usuário desistiu
    bool pedirSenhaNova(QString *senha);
    // A folha com o ID Sistema e a chave de recuperação: só sai com "Concluir"
    void mostrarFolhaRecuperacao(const QByteArray &chave);

    // Quem só pode ver as Configurações também só vê esta janela: falso (com o aviso) para ele
    bool podeAlterar();
    void liberar(QPushButton *botao);
    void esperar();
    void pararDeEsperar();
    void terminarRestauracao(const QString &erro);

    // Da própria janela: os pedidos morrem com ela
    QNetworkAccessManager *m_rede;
    QLabel *m_situacao = nullptr;
    QPushButton *m_ativar = nullptr;
    QPushButton *m_agora = nullptr;
    QLabel *m_andamento = nullptr;
    QListWidget *m_versoes = nullptr;
    QPushButton *m_restaurar = nullptr;
    QString m_semNivel;
    // Cursores de espera postos por esta janela e ainda não tirados
    int m_esperas = 0;
};
