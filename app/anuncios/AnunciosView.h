#pragma once

#include "comuns/TelaBase.h"

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTableView;
class ModeloDaListaDeAnuncios;

// Tela "Anúncios": os imóveis anunciados na vitrine e no portal, com o que está no ar e o que mudou.
class AnunciosView : public TelaBase
{
    Q_OBJECT
public:
    explicit AnunciosView(QWidget *parent = nullptr);
    ~AnunciosView() override;

    void carregar();
    void atualizarBotoes();
    void novo();
    void abrirFicha(int idImovel, bool editar);
    void enviar(const QString &situacao);
    void tirarDoAr();
    void excluir();
    void conferirNoSite(bool avisar);
    void atualizarVitrine();
    void configurarVitrine();
    void ocupado(bool sim);
    int idSelecionado() const;
    void selecionar(int idImovel);

    QNetworkAccessManager *rede() const { return m_rede; }

    // Depois de salvar um imóvel cujo anúncio está publicado, o anúncio vai de novo ao site (quem pode
    // publicar); a tela do imóvel recebe esta função na partida (ImoveisView::definirAnuncioAposSalvar)
    static void atualizarDepoisDoImovel(QWidget *tela, QNetworkAccessManager *rede, int idImovel);

private:
    void verNoSite();

    QNetworkAccessManager *m_rede = nullptr;
    bool m_ocupado = false;
    QLabel *m_vitrine = nullptr;
    QLineEdit *m_busca = nullptr;
    QTableView *m_tabela = nullptr;
    ModeloDaListaDeAnuncios *m_modelo = nullptr;
    QLabel *m_resumo = nullptr;
    QPushButton *m_btnVitrine = nullptr;
    QPushButton *m_btnConferir = nullptr;
    QPushButton *m_btnNovo = nullptr;
    QPushButton *m_btnExibir = nullptr;
    QPushButton *m_btnAlterar = nullptr;
    QPushButton *m_btnPublicar = nullptr;
    QPushButton *m_btnPausar = nullptr;
    QPushButton *m_btnTirar = nullptr;
    QPushButton *m_btnVer = nullptr;
    QPushButton *m_btnExcluir = nullptr;
};
