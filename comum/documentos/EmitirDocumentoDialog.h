#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

// Emite um documento de um modelo para um registro: escolhe o modelo, confere o texto preenchido,
// gera o PDF e o entrega a quem guarda.
class EmitirDocumentoDialog : public QDialog
{
    Q_OBJECT
public:
    // Guarda um PDF feito: (nome do arquivo, bytes, texto do erro); falso com a razão em *erro
    using Guardar = std::function<bool(const QString &nomeArquivo, const QByteArray &pdf, QString *erro)>;

    EmitirDocumentoDialog(const QString &contexto, int idRegistro, const QString &titulo, Guardar guardar,
                          const QString &ondeFica, QWidget *parent = nullptr);

private:
    // Refaz a lista de modelos do contexto e escolhe o de id dado (o primeiro quando não há)
    void carregarModelos(int idModelo);
    // Preenche o texto com o modelo escolhido e esquece o último PDF
    void modeloEscolhido();
    // Abre o editor de modelos e recarrega a lista mantendo o modelo escolhido
    void editarModelos();
    // Faz o PDF do texto e o entrega a quem guarda
    void gerar();
    void abrirPdf();
    void salvarCopia();

    const QString m_contexto;
    const int m_idRegistro;
    const QString m_titulo;
    const Guardar m_guardar;
    const QString m_ondeFica;

    QComboBox *m_modelos = nullptr;
    QTextEdit *m_texto = nullptr;
    QLabel *m_situacao = nullptr;
    QPushButton *m_gerar = nullptr;
    QPushButton *m_abrir = nullptr;
    QPushButton *m_salvarCopia = nullptr;

    // O último PDF feito e guardado neste diálogo; vazio até lá e a cada modelo (re)escolhido
    QByteArray m_ultimoPdf;
    QString m_ultimoNome;
};
