#pragma once

#include <QByteArray>
#include <QDialog>

#include "comum/nfse/Danfse.h"

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;

// A impressão (DANFSe) de uma nota: mostra, abre, salva, manda por e-mail e abre a consulta pública
class DanfseDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DanfseDialog(int idNota, QWidget *parent = nullptr);
    ~DanfseDialog() override;

private:
    void abrir();
    void salvar();
    void consultar();
    void enviarPorEmail();
    // O texto da situação do e-mail e o estado do botão, a cada mudança da fila
    void atualizarEmail();

    int m_idNota = 0;
    Danfse::Nota m_nota;
    bool m_lida = false;
    QByteArray m_pdf;
    QBuffer *m_buffer = nullptr;
    QPdfDocument *m_documento = nullptr;
    QPdfView *m_visao = nullptr;
    QLabel *m_resumo = nullptr;
    QLabel *m_erro = nullptr;
    QLabel *m_situacaoEmail = nullptr;
    QPushButton *m_abrir = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_consultar = nullptr;
    QPushButton *m_email = nullptr;
};
