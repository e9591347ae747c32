#pragma once

#include "comuns/TelaBase.h"

#include "financeiro/Repasses.h"

#include <QDate>
#include <QList>
#include <QString>

// Tela "Repasses": o que repassar a cada proprietário no mês, com a situação de cada repasse.
class RepassesView : public TelaBase
{
    Q_OBJECT
public:
    explicit RepassesView(QWidget *parent = nullptr);

    void carregar();
    void atualizarBotoes();
    QString competencia() const;
    void mudarMes(int meses);
    int linhaSelecionada() const;

    void editarDescontos();
    void repassar();
    void desfazer();
    void extrato();
    void mandarExtrato(int idPessoa);
    void comissoes();

private:
    QDate m_mes;
    QList<Repasses::Linha> m_linhas;
};
