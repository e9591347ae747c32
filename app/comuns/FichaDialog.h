#pragma once

#include <QDialog>
#include <QSize>

class QAbstractButton;
class TelaBase;

// Diálogo que hospeda uma ficha (TelaBase): põe "Fechar" na fileira de botões da ficha, só fecha
// quando a ficha deixa (podeSair) e se ajusta ao conteúdo dentro de 90% do monitor.
class FichaDialog : public QDialog
{
public:
    FichaDialog(QWidget *parent, TelaBase *ficha, const QSize &tamanhoInicial, const QSize &minimo = QSize(480, 360));

    TelaBase *ficha() const { return m_ficha; }

    // Inicial: pode encolher a altura até a área de rolagem mais folgada caber certinho.
    void ajustarAoConteudo(bool inicial);
    // Reajusta quando o layout de dentro das áreas de rolagem existentes muda.
    void vigiarConteudo();

    bool eventFilter(QObject *observado, QEvent *evento) override;
    // "Fechar", Esc e o botão da janela passam por aqui.
    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    TelaBase *m_ficha;
    bool m_ajusteAgendado = false;
    bool m_ajustePendente = false;
};

// Formas livres, como as telas de lista chamam: valem para um FichaDialog, nada fazem em outro diálogo.
void ajustarAoConteudo(QDialog *dialogo, bool inicial);
void vigiarConteudo(QDialog *dialogo);

// Tamanho e mínimo limitados a 90% da área disponível da tela, centralizado nela.
void dimensionarNaTela(QWidget *janela, const QSize &desejado, const QSize &minimo);
// Uma janela já aberta que muda de tamanho (encolhe para o que mostra, cresce com o que aparece): fica centrada
// onde estava e inteira, com a moldura, na área disponível da tela (no máximo 90% dela, como acima).
void redimensionarNaTela(QWidget *janela, const QSize &tamanho);
// Largura fixa pelo texto: 120 px para textos com menos de 85 px, senão texto + 36 px.
void ajustarLarguraDoBotao(QAbstractButton *botao);
