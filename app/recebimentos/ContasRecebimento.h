#pragma once

#include <QString>

// Contas de recebimento da imobiliária (grupo 0) e de cada condomínio.
class ContasRecebimento
{
public:
    struct Conta
    {
        int id = 0; // 0 = nenhuma conta
        int idGrupo = 0;
        QString nome;
        QString tipo; // 'pix', 'caixa' ou 'automatica'
        QString banco;
        QString pixTipo;
        QString pixChave;
        QString recebedor;
        QString cidade;
        QString contaServidor;
        bool padrao = false;
        bool ativo = true;
    };

    // A conta ativa do grupo: a padrão primeiro, depois a de menor id
    static Conta padrao(int idGrupo);
    static QString descrever(const Conta &conta);
};
