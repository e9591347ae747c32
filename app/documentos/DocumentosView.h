#pragma once

#include "comuns/TelaBase.h"
#include "documentos/RegistrosParaDocumento.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class ModeloDocumentosEmitidos;
class QComboBox;
class QPushButton;
class QTableView;

// Tela "Documentos": os documentos emitidos e guardados no banco, com a assinatura de cada um;
// emite um documento novo de um modelo, abre, salva uma cópia, exclui e manda para assinar.
class DocumentosView : public TelaBase
{
    Q_OBJECT
public:
    explicit DocumentosView(QWidget *parent = nullptr);

    // O que a tela pede às pessoas e à assinatura eletrônica vem de quem a monta (a janela principal):
    // esses subsistemas emitem e guardam documentos por esta pasta, que fica embaixo deles.
    struct Vizinhos
    {
        // (pai, título da janela) -> id da pessoa, 0 quando nada foi escolhido
        std::function<int(QWidget *pai, const QString &titulo)> escolherPessoa;
        // "Ana Souza (CPF 123...)"
        std::function<QString(int idPessoa)> nomeComDocumento;
        // O texto de uma linha da coluna "Assinatura" ("✅ Assinado", "⏳ Aguardando 1 de 2" ...)
        std::function<QString(const QString &situacao, int assinados, int total, bool teste)> textoDaAssinatura;
        // A situação do último pedido de assinatura do documento ('aguardando' ...; vazio sem pedido)
        std::function<QString(qint64 idDocumento)> situacaoDaAssinatura;
        // Manda para assinar; verdadeiro quando um pedido foi enviado
        std::function<bool(QWidget *pai, qint64 idDocumento)> enviarParaAssinar;
        std::function<void(QWidget *pai)> configurarAssinatura;
        // Confere todos os pedidos que aguardam; a conclusão vem uma vez com o texto do resultado.
        // O cliente que conversa com o serviço é filho do dono.
        std::function<void(QObject *dono, std::function<void(const QString &texto)> concluir)> conferirAssinaturas;
    };
    static void definirVizinhos(const Vizinhos &vizinhos);
    static const Vizinhos &vizinhos();

    // O escolhedor de um registro numa lista; o id escolhido, ou 0 quando nada foi escolhido
    static int escolherRegistro(QWidget *pai, const QString &titulo, const QString &pergunta,
                                const QStringList &cabecalhos, const QList<RegistrosParaDocumento::Registro> &linhas);

    void carregar();
    void atualizarBotoes();
    qint64 idSelecionado() const;
    void abrir();
    void salvarCopia();
    void excluir();

    void emitirContrato();
    void emitirLancamento();
    void emitirPessoa();
    void emitirCondominio();
    void emitirVenda();

private:
    void abrirModelos();
    void configurarAssinatura();
    void enviarParaAssinar();
    void conferirAssinaturas();

    QComboBox *filtro = nullptr;
    QTableView *tabela = nullptr;
    ModeloDocumentosEmitidos *modelo = nullptr;
    QPushButton *btEmitir = nullptr;
    QPushButton *btModelos = nullptr;
    QPushButton *btAssinaturaDigital = nullptr;
    QPushButton *btAbrir = nullptr;
    QPushButton *btSalvarCopia = nullptr;
    QPushButton *btEnviar = nullptr;
    QPushButton *btConferir = nullptr;
    QPushButton *btExcluir = nullptr;
};
