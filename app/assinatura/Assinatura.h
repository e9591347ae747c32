#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Assinatura eletrônica dos documentos guardados.
namespace Assinatura {

// O estado do último pedido de assinatura de um documento guardado
struct Situacao
{
    qint64 id = 0;
    QString situacao; // 'aguardando', 'assinado', 'recusado', 'erro'; vazio sem pedido
    int assinados = 0;
    int total = 0;
    bool teste = false;
    // "✅ Assinado", "⏳ Aguardando 1 de 2" ... (" (teste)" no modo de teste); vazio sem pedido
    QString texto() const;
};

// O último pedido (maior id) em que o documento é o enviado ou a cópia assinada
Situacao situacaoDoDocumento(qint64 idDocumento);
// Manda o documento para assinar; verdadeiro quando um pedido foi enviado
bool enviarDialogo(QWidget *pai, qint64 idDocumento);
// O diálogo da conta do serviço de assinatura
void configurar(QWidget *pai);

// Cliente do serviço de assinatura
class Cliente : public QObject
{
    Q_OBJECT
public:
    explicit Cliente(QObject *pai = nullptr);
    // Confere os pedidos que aguardam (idDocumento 0 = todos) e chama a conclusão uma vez
    void conferirPendentes(std::function<void(int assinados, const QString &texto)> concluir, qint64 idDocumento = 0);
};

// Confere os pedidos que aguardam assinatura: 90 s depois e a cada 30 minutos, com timer e
// cliente filhos do pai (a janela principal)
void iniciarAcompanhamento(QObject *pai);

} // namespace Assinatura
