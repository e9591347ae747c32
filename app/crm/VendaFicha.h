#pragma once

#include "comuns/TelaBase.h"
#include "crm/Vendas.h"

#include <QDate>

class CampoValor;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Quem pode alterar as vendas (nível acima de 1 em "vendas"); senão avisa "O seu usuário pode só ver as
// vendas." e dá falso
bool podeAlterarVendas(QWidget *pai);
// Um diálogo pequeno com a mensagem e uma data (começa em hoje); a data escolhida, ou inválida se cancelado
QDate perguntarData(QWidget *pai, const QString &titulo, const QString &mensagem);

// A ficha de uma venda, sempre num FichaDialog: os dados editáveis (travados até "Alterar" numa venda
// gravada), a etapa com a data de cada uma, e as ações do funil (avançar, desistência, comissão recebida,
// anotar, documento), que só valem na venda gravada fora da edição.
class VendaFicha : public TelaBase
{
    Q_OBJECT
public:
    explicit VendaFicha(QWidget *parent = nullptr);

    // Uma venda nova do imóvel com o valor sugerido, para editar
    void abrirNova(int idImovel, double valor);
    // A venda gravada, travada; id 0 ou menos abre uma venda nova vazia, para editar
    void abrir(qint64 idVenda);
    // "Nova venda" enquanto não gravada; senão Vendas::titulo
    QString titulo() const;
    // A venda mostrada (id 0 enquanto não gravada)
    const Vendas::Venda &venda() const { return m_venda; }

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override { return m_barra; }

    // Em edição e com algum campo diferente do que foi mostrado
    bool fichaMudou() const;
    // Os dez campos editáveis num texto só, para saber se algo mudou
    QString valores() const;

public slots:
    bool salvar();
    void avancar();
    void desistencia();
    void comissaoRecebida();
    void anotar();

signals:
    // Depois de toda mudança gravada pela ficha
    void mudou();

private:
    void mostrar();
    void mostrarComissao();
    void travar(bool travada);
    void atualizarBotoes();
    void comecarEdicao();
    void cancelarEdicao();
    void emitirDocumento();
    void escolherComprador();
    void escolherCorretor();
    void semCorretor();
    double valorNaTela() const;

    Vendas::Venda m_venda;
    bool editando = true;
    QString valoresMostrados;

    QLabel *lbTitulo = nullptr;
    QLabel *lbImovel = nullptr;
    QLabel *lbVendedores = nullptr;
    QLabel *lbComprador = nullptr;
    QPushButton *btComprador = nullptr;
    CampoValor *cValor = nullptr;
    QComboBox *cbForma = nullptr;
    CampoValor *cSinal = nullptr;
    QDoubleSpinBox *spComissao = nullptr;
    QComboBox *cbPagaPor = nullptr;
    QLabel *lbValorComissao = nullptr;
    QLabel *lbCorretor = nullptr;
    QDoubleSpinBox *spCorretor = nullptr;
    QPushButton *btCorretor = nullptr;
    QPushButton *btSemCorretor = nullptr;
    QPlainTextEdit *edObservacoes = nullptr;
    QLabel *lbEtapa = nullptr;
    QPushButton *btAvancar = nullptr;
    QPushButton *btDesistencia = nullptr;
    QPushButton *btComissao = nullptr;
    QPushButton *btDocumento = nullptr;
    QPushButton *btAnotar = nullptr;
    QListWidget *listaAndamento = nullptr;
    QPushButton *btAlterar = nullptr;
    QPushButton *btCancelar = nullptr;
    QPushButton *btSalvar = nullptr;
    QHBoxLayout *m_barra = nullptr;
};
