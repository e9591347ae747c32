#pragma once

#include "comum/credito/ConsultaCredito.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// As telas do módulo de crédito: a consulta com a autorização da pessoa, a janela do resultado (com o PDF)
// e o bloco das configurações. Não conhecem o banco nem os usuários do produto: recebem as configurações,
// a pessoa, o registro preparado e funções para guardar e para o direito do usuário.
namespace ConsultaCreditoTelas {

// O acesso do produto às configurações; cada membro pode ser vazio (config vazio: os padrões; salvarConfig
// vazio: toda gravação falha; podeAlterar vazio: ninguém altera)
struct Armazem
{
    std::function<ConsultaCredito::Config()> config;
    std::function<bool(const ConsultaCredito::Config &, QString *erro)> salvarConfig;
    std::function<bool()> podeAlterar;
};

// A pessoa a consultar: documento só com dígitos; tipo "J" (exatamente) é empresa, qualquer outro é pessoa
struct Alvo
{
    QString nome;
    QString documento;
    QString tipo;
};

// Guarda a consulta feita com a resposta crua; devolve o id guardado, 0 com o motivo em erro
using Gravar = std::function<qint64(const ConsultaCredito::Consulta &, const QByteArray &, QString *erro)>;

// O diálogo da consulta (modal); devolve o id da consulta guardada, ou 0 quando fechou sem guardar nenhuma.
// Enquanto a consulta está no SPC o diálogo não fecha (o prazo da rede limita a espera); uma resposta que
// não foi guardada pode ser guardada de novo sem outra consulta, e fechar com ela pendente pede confirmação.
qint64 consultar(QWidget *parent, const ConsultaCredito::Config &config, const Alvo &alvo,
                 const ConsultaCredito::Consulta &consulta, Gravar gravar);

// A janela do resultado de uma consulta guardada (modal), com "Salvar PDF..."
void mostrarResultado(QWidget *parent, const ConsultaCredito::Consulta &consulta, const QByteArray &resposta,
                      const QString &nome);

// O nome sugerido do PDF, sem os caracteres que não cabem num nome de arquivo
QString nomeDoPdf(const QString &nome, const QDate &hoje);
// Grava o relatório em PDF (A4, margens de 15 mm); falso com o motivo em erro e nada no caminho
bool gravarPdf(const QString &caminho, const QString &html, QString *erro = nullptr);

// O bloco das configurações da consulta: um registro travado ("Alterar", "Cancelar", "Salvar") e a lista
// dos produtos liberados para o operador
class Configuracao : public QWidget
{
    Q_OBJECT
public:
    Configuracao(const Armazem &armazem, const QString &explicacao, QWidget *parent = nullptr);
    ~Configuracao() override;

    void carregar();
    void salvar();
    void atualizarSalvar();
    void travar(bool trava);
    void verProdutos();

private:
    void abrirListaDeProdutos(const QList<ConsultaCredito::Produto> &produtos);

    Armazem m_armazem;
    QLineEdit *m_operador = nullptr;
    QLineEdit *m_produtoPf = nullptr;
    QLineEdit *m_produtoPj = nullptr;
    QComboBox *m_ambiente = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_salvar = nullptr;
    QPushButton *m_produtos = nullptr;
    QString m_estadoSalvo;
    bool m_pedindoProdutos = false;
};

} // namespace ConsultaCreditoTelas
