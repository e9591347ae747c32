#pragma once

#include "cadastro/MeuCadastro.h"
#include "comuns/TelaBase.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class EnderecoWidget;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// Tela "Configurações": o cadastro da imobiliária e as páginas de configuração de cada assunto.
// É uma ficha só: travada para leitura até "Alterar"; "Salvar" grava o cadastro e o que as
// páginas dos outros subsistemas puseram no formulário, numa transação.
//
// Como uma página entra: cada assunto tem a sua função montar... (tabela em assuntosDaTela),
// que recebe o layout vazio da página e põe ali os seus widgets. Uma página que tem valores a
// gravar com o formulário chama participar() com as suas funções (carregar, travar, mudou e
// gravar, que chama a operação do seu modelo com os valores da página) e liga o seu sinal de
// mudança a atualizarBotoes(); uma que grava sozinha (listas com os seus próprios diálogos) só
// se põe na página.
class MeuCadastroView : public TelaBase
{
    Q_OBJECT
public:
    explicit MeuCadastroView(QWidget *parent = nullptr);

    // Os assuntos, na ordem em que aparecem: (ícone, legenda)
    static QList<QPair<QString, QString>> assuntos();
    // Legenda que não é de assunto nenhum: nada muda
    void mostrarAssunto(const QString &legenda);
    QString assuntoAtual() const;
    // Verdadeiro esconde a lista de assuntos da própria tela (o menu lateral mostra os assuntos)
    void esconderLista(bool esconder);

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override;

    // --- A ficha ---
    struct Participante
    {
        std::function<void()> carregar;
        std::function<void(bool travado)> travar;
        // Se a página difere do que carregou
        std::function<bool()> mudou;
        // Grava os valores da página pelo seu modelo, dentro da transação do cadastro (não abre outra)
        MeuCadastro::Gravacao gravar;
    };
    void participar(const Participante &participante);

    void carregar();
    void travar(bool travado);
    bool travado() const { return m_travado; }
    // O que a ficha mostra agora (sem as páginas dos outros assuntos)
    MeuCadastro::Ficha fichaDaTela() const;
    bool temMudancas() const;
    bool salvar();
    void alterar();
    void cancelar();
    void atualizarBotoes();
    // O tema mudou fora da tela (o botão da barra de status já o guardou): a página mostra o novo
    void acompanharTema(const QString &tema);

    // O logotipo a partir de um arquivo de imagem (o que "Escolher..." faz depois do diálogo)
    bool definirLogotipoDoArquivo(const QString &arquivo);
    void tirarLogotipo();

signals:
    void temaEscolhido(const QString &tema);
    void posicaoMenuEscolhida(const QString &posicao);
    void temaSalvo(const QString &tema);
    void posicaoMenuSalva(const QString &posicao);

private:
    using Montador = void (MeuCadastroView::*)(QVBoxLayout *pagina);
    struct Assunto
    {
        QString icone;
        QString legenda;
        Montador montar;
    };
    static QList<Assunto> assuntosDaTela();

    // Uma função por página
    void montarImobiliaria(QVBoxLayout *pagina);
    void montarCobrancaEAvisos(QVBoxLayout *pagina);
    void montarItensDeCobranca(QVBoxLayout *pagina);
    void montarNotaFiscal(QVBoxLayout *pagina);
    void montarUsuarios(QVBoxLayout *pagina);
    void montarSeguranca(QVBoxLayout *pagina);
    void montarAparencia(QVBoxLayout *pagina);
    void montarModelosDeDocumentos(QVBoxLayout *pagina);
    void montarConsultaDeCredito(QVBoxLayout *pagina);
    void montarAssinaturaDigital(QVBoxLayout *pagina);
    void montarSistema(QVBoxLayout *pagina);
    // Grupo de uma parte que ainda não chegou: diz isso e nada mais
    void indisponivel(QVBoxLayout *pagina, const QString &titulo);

    void aoTrocarTipo();
    void aoEditarDocumento();
    void mostrarLogotipo();
    void atualizarSituacaoDoToken();
    QString temaDaTela() const;
    QString posicaoDaTela() const;

    QList<QString> m_legendas;
    QString m_assunto;
    QListWidget *m_lista = nullptr;
    QStackedWidget *m_paginas = nullptr;
    QHBoxLayout *m_barra = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_salvar = nullptr;

    // Imobiliária
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_nome = nullptr;
    QLabel *m_rotuloDocumento = nullptr;
    QLineEdit *m_documento = nullptr;
    QLineEdit *m_creci = nullptr;
    QLineEdit *m_telefone = nullptr;
    QLineEdit *m_celular = nullptr;
    QLineEdit *m_email = nullptr;
    EnderecoWidget *m_endereco = nullptr;
    QLabel *m_previaLogotipo = nullptr;
    QPushButton *m_escolherLogotipo = nullptr;
    QPushButton *m_tirarLogotipo = nullptr;
    QString m_logotipo;

    // Aparência
    QComboBox *m_tema = nullptr;
    QComboBox *m_posicaoMenu = nullptr;

    // Sistema
    QLineEdit *m_idSistema = nullptr;
    QLineEdit *m_token = nullptr;
    QLabel *m_situacaoToken = nullptr;

    QList<Participante> m_participantes;
    MeuCadastro::Ficha m_retrato; // a ficha quando foi carregada ou destravada
    bool m_temLinha = false;
    bool m_travado = true;
    bool m_carregando = false;
};
