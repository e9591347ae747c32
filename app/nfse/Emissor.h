#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "nfse/Nfse.h"

namespace Nfse {

// Emite as notas das linhas marcadas, uma por vez: número da DPS, a nota gravada 'pendente', a DPS
// montada, assinada e enviada pelo núcleo, novas tentativas depois de 10, 20, 30 e 40 s quando a Sefin não
// responde direito, o resultado gravado e a nota emitida entregue à fila de e-mails. Roda na linha da
// interface; a tela cria um por emissão e o apaga no `terminou`. As linhas do mês são lidas uma vez por
// emissão; a nota guardada de cada linha, a cada passo.
class Emissor : public QObject
{
    Q_OBJECT
public:
    Emissor(std::shared_ptr<NfseCore::Certificado> certificado, int grupoEmissor, const QString &competencia,
            QObject *parent = nullptr);
    ~Emissor() override;

    // Troca a fila pelas chaves dadas (id_cota, ou id_pessoa nas linhas sem cota) e começa
    void emitir(const QList<int> &chaves);

    // Para os testes: quantos milissegundos vale um segundo das esperas (1000 de fábrica)
    static void definirMsPorSegundo(int ms);

Q_SIGNALS:
    void progresso(int idCota, const QString &situacao, const QString &mensagem);
    void terminou(int emitidas, int comProblema);

private:
    void proximo();
    void enviar(const Linha &linha, int idNota, const QString &numero, const QString &idDps, bool consultarAntes);
    void concluir(int chave, int idNota, const QString &situacao, const QString &mensagem, const QString &chaveAcesso,
                  const QString &nfseXml);
    QByteArray montar(const Linha &linha, int idNota, const QString &numero, const QString &idDps, QString *erro);
    void seguir(int ms);

    std::shared_ptr<NfseCore::Certificado> m_certificado;
    Config m_config;
    int m_grupo = 0;
    QString m_competencia;
    QString m_nomeEmitente;
    QList<int> m_fila;
    int m_emitidas = 0;
    int m_comProblema = 0;
    QHash<int, int> m_tentativas;
    // As linhas do mês, lidas uma vez por emissão, pela chave
    QHash<int, Linha> m_linhas;
    bool m_linhasLidas = false;
    QString m_ambienteDasLinhas;
};

} // namespace Nfse
