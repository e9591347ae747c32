#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// O recibo de um lançamento recebido e a fatura do mês de um contrato ou de uma cota (Fatura.h).
class Recibo final
{
public:
    Recibo() = delete;

    // O recibo pronto para gravar: o HTML e o nome sugerido do arquivo
    struct Conteudo
    {
        QString html;
        QString nomeArquivo;
    };

    // Monta o recibo do lançamento. Falso quando não há recibo: *aviso vazio quando o lançamento
    // não existe, senão a mensagem para o usuário.
    static bool montar(int idLancamento, Conteudo *conteudo, QString *aviso = nullptr);
    // O HTML do recibo como PDF A4 (margens de 20 mm); vazio quando não saiu
    static QByteArray pdf(const QString &html);
    // Grava o PDF do recibo no caminho, por inteiro ou nada; falso com a razão em *erro
    static bool gravar(const QString &caminho, const QString &html, QString *erro = nullptr);
    // "R$ 1.234,56" na língua padrão, com o sinal depois do "R$ " quando negativo
    static QString dinheiro(double valor);

    // Pede onde salvar, grava o recibo e o abre; as mensagens aparecem sobre o pai
    static void emitir(QWidget *parent, int idLancamento);
    // Monta a fatura do mês do lançamento, guarda em Documentos e abre (Fatura.cpp)
    static void emitirFatura(QWidget *parent, int idLancamento);
};
