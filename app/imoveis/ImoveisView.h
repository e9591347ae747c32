#pragma once

#include "comuns/TelaBase.h"
#include "imoveis/Imoveis.h"

#include <QString>
#include <functional>

class FichaGrupo;
class FichaUnidade;
class ImoveisArvore;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QStackedWidget;

// Tela dos imóveis: árvore de prédios/condomínios/loteamentos com as unidades (ImoveisArvore), e a
// ficha da unidade (FichaUnidade) ou do grupo (FichaGrupo) escolhido. Esta classe só coordena: modo,
// edição, botões, títulos e a gravação pelo modelo. A lista "Imóveis" a usa como ficha dentro de um
// FichaDialog.
class ImoveisView : public TelaBase
{
    Q_OBJECT
public:
    enum Modo { Nada = 0, Imovel = 1, Grupo = 2 };
    enum AbaGrupo { AbaDados = 0, AbaCobranca = 1, AbaRecebimento = 2, AbaNota = 3, AbaLotes = 4 };
    using Proprietarios = Imoveis::Proprietarios;

    explicit ImoveisView(QWidget *parent = nullptr);

    // O que a unidade salva faz no anúncio dela (o publicado vai de novo ao site), entregue pela partida: os
    // anúncios usam os imóveis, e os imóveis não os incluem. Sem a função, salvar não mexe no anúncio.
    using AnuncioAposSalvar = std::function<void(QWidget *tela, QNetworkAccessManager *rede, int idImovel)>;
    static void definirAnuncioAposSalvar(AnuncioAposSalvar funcao);

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

    // Uso por outras telas
    void usarComoFicha();
    void abrirImovel(int id, bool paraAlterar);
    void abrirGrupo(int id, bool paraAlterar);
    void comecarNovoImovel(int idGrupo);
    void comecarNovoGrupo();
    void pedirInativar(bool grupo, int id);
    void pedirExcluir(bool grupo, int id);
    QString tituloDaFicha() const;
    void mostrarAbaDoGrupo(AbaGrupo aba);

    // O registro na ficha, como seria gravado
    Imoveis::Unidade unidadeDaFicha() const;
    Imoveis::Grupo grupoDaFicha() const;
    bool fichaMudou() const;
    bool salvar();

    Modo modoAtual() const { return modo; }
    int idDaFicha() const { return idAtual; }
    bool emEdicao() const { return editando; }

    // Proprietários da unidade na ficha
    void mostrarProprietarios(const Proprietarios &lista);
    Proprietarios proprietariosDaFicha() const;
    // A regra da parte proposta para quem entra (a escolha da pessoa vem antes)
    void incluirProprietario(int idPessoa);

signals:
    // Algo foi gravado
    void mudou();
    // O título da ficha mudou (o diálogo que a mostra acompanha)
    void tituloMudou(const QString &titulo);

private:
    bool recusar(const QString &texto, QWidget *foco);
    void montarTela();
    void escolheuNaArvore(int tipo, int id);
    void mostrarNada();
    void mostrarImovel(int id);
    void mostrarGrupo(int id);
    void novoImovel(int idGrupo);
    void novoGrupo();
    void alterar();
    void cancelar();
    void inativarOuReativar();
    void excluir();
    void atualizarBotoes();
    void travar(bool travado);
    void definirTitulo(const QString &titulo, const QString &subtitulo);
    void marcarNaArvore();
    bool salvarImovel();
    bool salvarGrupo();
    void depoisDeMexerNosLotes();
    void contarNoCabecalho();
    static QString subtituloDoGrupo(const QString &tipo, int id);
    bool mudouDesdeOInicio() const;

    // Estado
    Modo modo = Nada;
    int idAtual = 0;
    bool editando = false;
    bool ativoAtual = true;
    Imoveis::Unidade unidadeInicial;
    Imoveis::Grupo grupoInicial;
    bool usadaComoFicha = false;
    bool m_montando = true;

    // Tela
    QLabel *m_tituloTela = nullptr;
    QLabel *m_intro = nullptr;
    ImoveisArvore *m_arvore = nullptr;
    QLabel *m_titulo = nullptr;
    QLabel *m_subtitulo = nullptr;
    QStackedWidget *m_paginas = nullptr;
    FichaUnidade *m_fichaUnidade = nullptr;
    FichaGrupo *m_fichaGrupo = nullptr;
    QHBoxLayout *m_barra = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_inativar = nullptr;
    QPushButton *m_excluir = nullptr;
    QNetworkAccessManager *m_rede = nullptr;
};
