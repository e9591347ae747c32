#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Operações sobre o registro de mudanças: os lotes, o envelope "TRS1", os lotes enviados, o último
// número do servidor aplicado aqui e o lote recebido que não entra.
class SyncLotes
{
public:
    struct LoteMontado
    {
        QString id; // vazio: não há lote
        QByteArray json;
        int quantidade = 0;
    };

    // Lotes deste computador
    static LoteMontado pendenteDeEnvio();
    static LoteMontado montar(int limite);
    // Falso quando o número não ficou gravado (o lote sairia de novo)
    static bool confirmarEnvio(const QString &loteId, long long seq);
    // O lote ainda sem confirmação volta a mudanças soltas, para sair em lotes menores; falso (com o
    // motivo do banco em *erro) quando não gravou, e então ele fica como estava
    static bool desmontar(const QString &loteId, QString *erro = nullptr);
    static void limpar();

    // Envelope: "TRS1", 24 bytes de nonce e a caixa secreta do texto compactado (qCompress, nível 6)
    static QByteArray cifrar(const QByteArray &dados, const QByteArray &chave);
    // O texto de volta; vazio quando não abre, ou quando o texto compactado diz (ou dá) mais que
    // `limite` bytes: o de um lote (bem acima dos 4 MiB com que eles são cortados) ou o de um arquivo
    static QByteArray decifrar(const QByteArray &envelope, const QByteArray &chave, qint64 limite = kMaiorTextoDeLote,
                               bool *acimaDoLimite = nullptr);
    static constexpr qint64 kMaiorTextoDeLote = 64 * 1024 * 1024;

    // Último lote do servidor aplicado aqui
    static bool guardarUltimaSeq(long long seq, QString *erro = nullptr);
    static long long ultimaSeqAplicada();

    // O objeto de um lote recebido; falso (com a frase em *erro) quando não é JSON ou o formato não é 1
    static bool lerLote(const QByteArray &json, QJsonObject *lote, QString *erro = nullptr);

    // === Lote recebido que não consegue entrar (SyncLotesFalhas.cpp) ===
    static void anotarFalha(long long seq, const QString &erro);
    static long long loteComFalha(int *vezes = nullptr, QString *erro = nullptr);
    static bool pularLote(long long seq);
    static void limparFalha(long long seq);
    // === fim: falhas ===

    // === Aplicação de um lote recebido (SyncLotesAplicar.cpp) ===
    // Grava um lote de outro computador numa transação só, com a captura e o registro de atividades
    // calados, e guarda o seq como o último aplicado. O lote deste mesmo computador só guarda o seq.
    // Falso (com a frase em *erro) quando o lote não entra: o banco fica como estava.
    static bool aplicar(const QByteArray &json, long long seq, QString *erro = nullptr);
    // Os avisos de valores substituídos juntados pelos lotes aplicados (a lista se esvazia)
    static QStringList tirarSubstituicoes();
    // === fim: aplicação ===

private:
    // === privado: aplicação ===
    // === fim privado: aplicação ===

    static QByteArray jsonDoLote(const QString &loteId, int *quantidade);
};
