#pragma once

#include "comuns/TelaBase.h"
#include "informes/InformeIr.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class ResumosDoAno;

// Tela "Informe para o Imposto de Renda": os aluguéis do ano de cada proprietário ou de cada inquilino,
// o PDF do informe da pessoa escolhida e o arquivo da DIMOB.
class InformeIrView : public TelaBase
{
    Q_OBJECT
public:
    explicit InformeIrView(QWidget *parent = nullptr);

    // Recarrega a lista do ano e do tipo escolhidos
    void carregar();
    // O tipo escolhido é o dos proprietários?
    bool proprietario() const;

private:
    void emitirEscolhido();

    QList<InformeIr::Resumo> resumos;
    QSpinBox *campoAno = nullptr;
    QComboBox *campoTipo = nullptr;
    QTableView *tabela = nullptr;
    ResumosDoAno *modelo = nullptr;
    QLabel *rotuloTotal = nullptr;
    QPushButton *botaoInforme = nullptr;
};
