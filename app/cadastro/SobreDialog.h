#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;

// "Sobre o tarvelo": versão do programa e do banco, pasta de dados e as licenças das bibliotecas,
// lidas da pasta "licencas" ao lado do programa.
class SobreDialog : public QDialog
{
    Q_OBJECT
public:
    // pastaLicencas vazia: a pasta "licencas" ao lado do programa
    explicit SobreDialog(QWidget *parent = nullptr, const QString &pastaLicencas = QString());

    static QString pastaDasLicencas();
    // Mostra o texto da licença da linha dada da lista
    void mostrarLicenca(int linha);

private:
    QString m_pasta;
    QListWidget *m_lista;
    QPlainTextEdit *m_texto;
};
