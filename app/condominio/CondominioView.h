#pragma once

#include "comuns/TelaBase.h"
#include "condominio/Condominio.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// Tela "Condomínio": as cotas (quem paga cada unidade e quanto) e as despesas do mês de cada condomínio,
// com o saldo inicial e o balancete em PDF. Cada aba só existe para quem tem nível no módulo dela ("cotas",
// "despesas").
class CondominioView : public TelaBase
{
    Q_OBJECT
public:
    explicit CondominioView(QWidget *parent = nullptr);

    // Quem abre a ficha do condomínio na regra de cobrança das cotas (a janela principal registra: a ficha é
    // dos imóveis, que ficam acima desta pasta). Sem ninguém registrado o botão não aparece.
    using AbridorDoGrupo = std::function<void(QWidget *pai, int idGrupo)>;
    static void definirAbridorDoGrupo(AbridorDoGrupo abridor);

    int condominioAtual() const;
    QString competencia() const;
    void irParaMes(int passo);
    void escolherCondominio(int idGrupo);
    // Id da despesa selecionada (0 sem nenhuma) e a unidade selecionada na aba das cotas
    qint64 despesaSelecionada() const;
    qint64 unidadeSelecionada() const;

    void carregar();
    void novaDespesa();
    void alterarDespesa();
    void excluirDespesa();
    void alterarCota();
    void alterarSaldoInicial();
    void emitirBalancete();
    void abrirRegraDeCobranca();

private:
    QWidget *montarAbaCotas();
    QWidget *montarAbaDespesas();
    void carregarCotas();
    void carregarDespesas();
    void atualizarBotoes();
    bool editarDespesa(Condominio::Despesa &despesa, const QString &titulo);

    QComboBox *m_condominio = nullptr;
    QPushButton *m_regra = nullptr;
    QComboBox *m_mes = nullptr;
    QSpinBox *m_ano = nullptr;
    QTabWidget *m_abas = nullptr;
    QLabel *m_semCondominio = nullptr;

    QTableWidget *m_cotas = nullptr;
    QLabel *m_resumoCotas = nullptr;
    QPushButton *m_alterarCota = nullptr;

    QTableWidget *m_despesas = nullptr;
    QLabel *m_totais = nullptr;
    QLabel *m_gerandoBalancete = nullptr; // "Gerando o balancete..." enquanto o PDF é feito fora da linha da janela
    QPushButton *m_alterarDespesa = nullptr;
    QPushButton *m_excluirDespesa = nullptr;
    QPushButton *m_saldo = nullptr;
    QPushButton *m_balancete = nullptr;
};
