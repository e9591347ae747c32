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

    // A escolha de uma pessoa vem de quem monta a tela (a janela principal): o cadastro de pessoas
    // já emite os seus documentos por esta pasta, e as pastas não se incluem em roda.
    struct EscolhaDePessoa
    {
        // (pai, título da janela) -> id da pessoa, 0 quando nada foi escolhido
        std::function<int(QWidget *pai, const QString &titulo)> escolher;
        // "Ana Souza (CPF 123...)"
        std::function<QString(int idPessoa)> nomeComDocumento;
    };
    static void usarEscolhaDePessoa(const EscolhaDePessoa &escolha);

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
