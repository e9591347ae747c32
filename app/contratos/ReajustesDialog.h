#pragma once

#include "contratos/Reajustes.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class QDoubleSpinBox;
class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

// Os reajustes do mês: os contratos que fazem aniversário, o índice e o aluguel novo.
// Não grava nada sozinho: cada reajuste passa por Reajustes::aplicar.
class ReajustesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReajustesDialog(QWidget *parent = nullptr);
    ~ReajustesDialog() override;

    // Mostra o mês e refaz a lista dos contratos
    void carregar();
    // Vai ao mês dado (o dia não conta), como as setas: os períodos buscados saem, os percentuais ficam
    void mostrarMes(const QDate &data);
    // Reajuste e aluguel novo de cada linha, o aviso e o botão de aplicar
    void recalcular();
    // IGP-M, IPCA e INPC no Banco Central, os três ao mesmo tempo
    void buscarNoBancoCentral();
    // Pergunta e aplica as linhas marcadas
    void aplicar();

    static QString textoEmReais(double valor);
    static QString textoDoMes(const QDate &data);

private:
    double percentualDe(const QString &indice) const;
    bool marcada(int linha) const;

    QDate mes;
    QLabel *rotuloMes = nullptr;
    QMap<QString, QDoubleSpinBox *> camposIndice;
    QMap<QString, QString> periodos;
    QTableWidget *tabela = nullptr;
    QLabel *rotuloSituacao = nullptr;
    QPushButton *botaoBuscar = nullptr;
    QPushButton *botaoAplicar = nullptr;
    QList<Reajustes::Item> itens;
    QNetworkAccessManager *rede = nullptr;
    // Vive só enquanto a tela vive: as respostas que chegam depois encontram a guarda vencida
    std::shared_ptr<int> vivo = std::make_shared<int>(0);
};
