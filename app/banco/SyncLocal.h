#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Número deste computador na rede, captura de mudanças e o número mostrado de um id.
class SyncLocal
{
public:
    static bool preparar(QSqlDatabase &db, QString *erro = nullptr);

    static const QStringList &tabelasSincronizadas();
    static const QStringList &colunasDoMeuCadastro();

    static int computador();
    // Desligada: nada é anotado. Ligada: cada mudança é anotada para ir à rede. SoNesteComputador (o
    // computador tirado da rede, ou que entrou e ainda espera os dados dela): cada mudança é anotada com
    // o lote kLoteSoAqui, que nunca é empacotado, para contar e dizer o que ficou só aqui
    enum class Captura { Desligada, Ligada, SoNesteComputador };
    static constexpr const char *kLoteSoAqui = "-";
    static Captura captura();
    // Falso quando não gravou (o motivo do banco em *erro)
    static bool usarCaptura(Captura modo, QString *erro = nullptr);
    // Ligada de verdade (as mudanças vão para a rede)
    static bool capturaLigada();
    // Liga ou desliga a captura; falso quando não gravou (o motivo do banco em *erro)
    static bool ligarCaptura(bool ligar, QString *erro = nullptr);
    static int pendentes();
    static QString numeroVisivel(qint64 id);
    // Um valor de sync_estado (vazio quando a chave não existe ou a leitura falha)
    static QString estado(const QString &chave);
    // Grava (insere ou troca) o valor da chave; falso quando não gravou (o motivo do banco em *erro)
    static bool gravarEstado(const QString &chave, const QString &valor, QString *erro = nullptr);
    // Descarta as consultas preparadas (antes de a conexão padrão fechar)
    static void esquecerConsultas();
};
