/*
 * Keeps one property's ad in a widget form, identified by the property id. The ad travels as one
 * Anuncios::Anuncio: lerFicha gives back the same type that Anuncios::carregar returns and
 * Anuncios::salvar takes. The editing and busy flags are held apart from the ad's data, and the
 * photo actions need no id argument because the screen already holds it.
 */
#pragma once

#include "anuncios/Anuncios.h"
#include "comuns/TelaBase.h"

#include <QNetworkAccessManager>
#include <QPointer>

class CampoValor;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// A ficha do anúncio de um imóvel: lê, altera, salva e publica; as fotos em baixo (pôr, tirar, capa,
// ordem arrastando, baixar do site). Só lê até "Alterar".
class AnuncioFicha : public TelaBase
{
    Q_OBJECT
public:
    AnuncioFicha(QNetworkAccessManager *rede, QWidget *parent = nullptr);
    ~AnuncioFicha() override;

    void abrir(int idImovel, bool editar);
    // Changes the stored id and nothing else: no field is reloaded and no button is refreshed by
    // this call.
    void definirImovel(int idImovel) { m_id = idImovel; }
    int idImovel() const { return m_id; }
    QString titulo() const;
    void mostrar();
    void setEditavel(bool sim);
    bool editando() const { return m_editando; }
    bool podeSair() override;
    // Hands out the screen's own layout, which is null until the constructor's code has built it.
    QHBoxLayout *barraDeBotoes() override { return m_barra; }
    bool fichaMudou() const;
    Anuncios::Anuncio lerFicha() const;
    bool salvarFicha(bool quieto);
    void mostrarCorretor();
    void atualizarNegocio();
    void atualizarBotoes();
    void ocupado(bool sim, const QString &texto = QString());
    void publicar(bool depoisDeSalvar);

    // As fotos
    void mostrarFotos();
    void porFotos();
    // O mesmo com os arquivos já escolhidos (a caixa de arquivos fica em porFotos)
    void porArquivos(const QStringList &arquivos);
    void tirarFoto();
    void usarComoCapa();
    void baixarFotos();

Q_SIGNALS:
    // Carries no id and no data, so a receiver has to fetch again whatever it wants to show.
    void mudou();

private:
    void escolherCorretor();
    void salvarClicado();
    void cancelar();
    void reordenar();
    QString fotoSelecionada() const;

    // Not owned. The QPointer turns null if the manager is destroyed before this screen, so test
    // it before starting a request.
    QPointer<QNetworkAccessManager> m_rede;
    int m_id = 0;
    bool m_editando = false;
    bool m_ocupado = false;
    // A copy held by value: a later change in the database does not reach it by itself.
    Anuncios::Anuncio m_mostrado;
    int m_corretor = 0;

    // The widget pointers from here down start null, so code that touches them has to run after
    // the interface is built.
    QLabel *m_cabecalho = nullptr;
    QLabel *m_estado = nullptr;
    QLineEdit *m_titulo = nullptr;
    QComboBox *m_tipo = nullptr;
    QComboBox *m_finalidade = nullptr;
    QComboBox *m_negocio = nullptr;
    QLabel *m_rotVenda = nullptr;
    CampoValor *m_venda = nullptr;
    QLabel *m_rotPacote = nullptr;
    QLineEdit *m_pacote = nullptr;
    QLabel *m_rotAluguel = nullptr;
    CampoValor *m_aluguel = nullptr;
    CampoValor *m_condominio = nullptr;
    CampoValor *m_iptu = nullptr;
    QSpinBox *m_quartos = nullptr;
    QSpinBox *m_suites = nullptr;
    QSpinBox *m_banheiros = nullptr;
    QSpinBox *m_vagas = nullptr;
    QDoubleSpinBox *m_area = nullptr;
    QCheckBox *m_mobiliado = nullptr;
    QCheckBox *m_animais = nullptr;
    QLabel *m_resumo = nullptr;
    QLabel *m_nomeCorretor = nullptr;
    QLineEdit *m_creci = nullptr;
    QPushButton *m_btnEscolherCorretor = nullptr;
    QPushButton *m_btnSemCorretor = nullptr;
    QCheckBox *m_destaque = nullptr;
    QCheckBox *m_endereco = nullptr;
    QPlainTextEdit *m_descricao = nullptr;

    QLabel *m_infoFotos = nullptr;
    QListWidget *m_fotos = nullptr;
    QPushButton *m_btnPorFotos = nullptr;
    QPushButton *m_btnTirarFoto = nullptr;
    QPushButton *m_btnCapa = nullptr;
    QPushButton *m_btnBaixar = nullptr;

    QHBoxLayout *m_barra = nullptr;
    QPushButton *m_btnAlterar = nullptr;
    QPushButton *m_btnCancelar = nullptr;
    QPushButton *m_btnSalvar = nullptr;
    QPushButton *m_btnPublicar = nullptr;
};
