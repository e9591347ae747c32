#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

// O que a janela do celular e a busca usam do editor da vistoria. Cada função só roda enquanto o
// editor existe (janela não nula): uma resposta que chega depois de ele fechar não mexe em nada.
struct EditorDoCelular
{
    QPointer<QWidget> janela;
    std::function<void()> salvarCabecalho;
    // Relê o cabeçalho e os cômodos, mantendo o cômodo escolhido
    std::function<void()> recarregar;
    // mostrarSituacaoCelular
    std::function<void()> mostrarSituacao;
    // A busca do editor (receberDoCelular), com a marca de pedida pelo usuário
    std::function<void(bool pedida)> receber;
    // A linha do resultado, embaixo do divisor (texto rico)
    std::function<void(const QString &html)> mostrarResultado;
    // O rótulo da situação ao lado de "Vistoria concluída" (texto rico)
    std::function<void(const QString &html)> mostrarAvisoNaSituacao;

    bool existe() const { return !janela.isNull(); }
};

// O lado do editor: a linha da situação, o botão do celular e a busca do que o celular mandou
namespace CelularNoEditor {

// Verde "aberta no celular" com uma sessão; o botão vale com sessão, ou para quem altera
// contratos numa vistoria que não está concluída
void mostrarSituacao(int idVistoria, QLabel *situacao, QPushButton *botao, bool concluida);
// Busca o que o celular mandou (nada quando não há sessão ou já há uma busca); pedida: o usuário
// pediu, e então sempre diz o resultado
void receber(int idVistoria, bool pedida, const EditorDoCelular &editor);
// "Vistoria pelo celular" sobre o editor: salva o cabeçalho, manda o pacote de novo quando já há
// link (calado) e roda a janela até fechar
void abrirJanela(int idVistoria, const EditorDoCelular &editor);

} // namespace CelularNoEditor

// "Vistoria pelo celular": criar o link, o QR Code, mandar pelo WhatsApp, copiar, mandar as
// mudanças, buscar agora e encerrar.
class CelularDialog final : public QDialog
{
    Q_OBJECT
public:
    CelularDialog(QWidget *pai, int idVistoria, EditorDoCelular editor);

    // Lê a sessão de novo e mostra o que ela permite
    void atualizar();

    // O QR Code do texto: módulos de 6 px, margem de 24 px; vazia quando o texto não cabe
    static QImage imagemDoQr(const QString &texto);
    // A validade como o usuário lê ("dd/MM/yyyy 'às' HH'h'mm", hora local); vazia quando não se lê
    static QString dataParaLer(const QString &iso);
    // O link de conversa do WhatsApp com o texto (a base é TARVELO_WHATSAPP, senão https://wa.me/)
    static QUrl linkDoWhatsApp(const QString &linkDoCelular);
    // Quem abre os links no navegador (os testes trocam); devolve a anterior
    using Abridor = std::function<bool(const QUrl &)>;
    static Abridor trocarAbridor(Abridor abridor);

private:
    void criarLink();
    void mandarPeloWhatsApp();
    void copiarLink();
    void mandarMudancas();
    void buscarAgora();
    void encerrarCelular();

    int m_idVistoria;
    EditorDoCelular m_editor;
    QWidget *m_linhaCriar;
    QSpinBox *m_dias;
    QPushButton *m_criar;
    QLabel *m_qr;
    QLabel *m_situacao;
    QPushButton *m_whatsapp;
    QPushButton *m_copiar;
    QPushButton *m_mandar;
    QPushButton *m_buscar;
    QPushButton *m_encerrar;
};
