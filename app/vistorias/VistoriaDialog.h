#pragma once

#include "vistorias/Vistorias.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class CampoData;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

// O editor de uma vistoria: o cabeçalho (gravado ao fechar e antes de cada ação que o usa), os
// cômodos com os itens e as fotos (gravados na hora, em PaineisVistoria.cpp), a trava de concluída,
// o laudo, a assinatura, a linha da aprovação do laudo comparativo e o celular do vistoriador.
class VistoriaDialog : public QDialog
{
    Q_OBJECT
public:
    VistoriaDialog(QWidget *parent, int idVistoria);

    // Copia os campos e a trava para o registro e grava; aviso "Não foi possível gravar" na falha
    void salvarCabecalho();
    // Relê a vistoria e troca só os cinco campos que o celular muda (leituras, chaves, observações), menos o
    // que o usuário mudou desde a última gravação (esse fica como foi digitado)
    void recarregarCabecalho();
    // O estado da caixa "Vistoria concluída" nos campos, nos botões dos painéis e na tabela
    void aplicarTrava();
    // A situação da assinatura do laudo comparativo (só no modo de comparação)
    void mostrarAprovacao();
    void reject() override;

    // Os painéis do meio (PaineisVistoria.cpp)
    void carregarComodos(int idComodo);
    void mostrarItens();
    void mostrarFotos();
    int comodoSelecionado() const;
    QString nomeDoComodo() const;
    void moverComodo(int passo);
    void novoComodo();
    void renomearComodo();
    void tirarComodo();
    void novoItem();
    void tirarItem();
    void porFotos();
    // O que "Pôr fotos..." faz com os arquivos escolhidos (também para quem já tem a lista)
    void porArquivosDeFoto(const QStringList &arquivos);
    void tirarFoto();

    // A tela "Entrada × Saída" (ComparacaoFotosDialog.cpp)
    void abrirComparacao();

    // === celular ===
    // O celular do vistoriador (VistoriaDialogCelular.cpp). Usam m_vistoria.id, m_btCelular,
    // m_situacaoCelular, m_linhaResultado, comodoSelecionado(), carregarComodos(),
    // salvarCabecalho(), recarregarCabecalho() e travada().
    void abrirCelular();
    void receberDoCelular(bool pedidoPeloUsuario);
    void mostrarSituacaoCelular();
    // === fim celular ===

    int idVistoria() const { return m_vistoria.id; }
    bool modoComparacao() const { return m_comparacao; }
    // A caixa "Vistoria concluída" marcada, ou um usuário que só vê os contratos
    bool travada() const;

protected:
    // O registro como o editor o tem (os campos do cabeçalho entram nele a cada gravação)
    Vistorias::Vistoria m_vistoria;
    bool m_comparacao = false;
    // Quem tem só nível 1 em "contratos" vê a vistoria inteira, mas não muda nada
    bool m_somenteLeitura = false;
    bool m_preenchendo = false;

    CampoData *m_data = nullptr;
    QLineEdit *m_vistoriador = nullptr;
    QLineEdit *m_acompanhante = nullptr;
    QLineEdit *m_agua = nullptr;
    QLineEdit *m_luz = nullptr;
    QLineEdit *m_gas = nullptr;
    QPlainTextEdit *m_chaves = nullptr;
    QPlainTextEdit *m_observacoes = nullptr;

    QListWidget *m_comodos = nullptr;
    QLabel *m_tituloComodo = nullptr;
    QTableWidget *m_itens = nullptr;
    QListWidget *m_fotos = nullptr;
    // A linha debaixo dos painéis: a dica, o resumo da comparação ou o que chegou do celular
    QLabel *m_linhaResultado = nullptr;

    QCheckBox *m_concluida = nullptr;
    QLabel *m_situacaoCelular = nullptr;
    QLabel *m_aprovacao = nullptr;
    QPushButton *m_btComparacao = nullptr;
    QPushButton *m_btCelular = nullptr;
    QPushButton *m_btLaudo = nullptr;
    QPushButton *m_btAssinar = nullptr;
    // Os nove botões que a trava desliga, na ordem dos painéis
    QList<QPushButton *> m_botoesTravaveis;
    QTimer *m_timerCelular = nullptr;

private:
    QWidget *montarCabecalho();
    // Os cinco campos que o celular muda passam a contar como gravados (nada digitado depois)
    void marcarCabecalhoComoGravado();
    QWidget *montarPainelComodos();
    QWidget *montarPainelItens();
    void aoMarcarConcluida(bool marcada);
    void emitirLaudo();
    void assinarLaudo();
    // Uma linha da tabela de itens mudou (texto, estado ou reparo)
    void salvarLinha(int linha);
    void salvarLinhaDoWidget(QWidget *celula);
    void mostrarLinhaDosReparos();
    void abrirFoto(const QString &idFoto);
    int colunaEstado() const { return m_comparacao ? 2 : 1; }
    int colunaObservacao() const { return m_comparacao ? 3 : 2; }
    int colunaReparo() const { return m_comparacao ? 4 : -1; }
};
