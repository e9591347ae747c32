#pragma once

#include <QByteArray>
#include <QString>

// Uma chave deste computador que o banco não tem: os segredos guardados no banco vão selados sob ela, e uma
// cópia do banco sozinha (a do dia, a da nuvem, a de outro computador da rede) não abre nenhum. A chave fica
// no cofre de credenciais; onde não há cofre, no arquivo de configurações do usuário, legível só por ele.
// Cada uso tem a sua (a conta no cofre e a entrada nas configurações), por pasta de dados.
class ChaveLocal
{
public:
    // conta: o começo do nome no cofre ("segredos@"); grupo: o das configurações ("segredos/chave_local/");
    // quem: o nome no registro
    ChaveLocal(QString conta, QString grupo, QString quem);

    // A chave da pasta de dados aberta; criar: faz uma quando não há (só quem sela cria). Vazia: não há
    // (ou não pôde ser guardada)
    QByteArray chave(bool criar);
    // Esquece a chave em memória (apagada): a próxima leitura volta ao cofre
    void esquecer();
    // O arquivo de configurações, onde a chave fica sem cofre, só do dono (a partida conserta o que uma
    // versão anterior deixou aberto)
    static void protegerConfiguracoes();

    // prefixo + Base64(nonce | caixa do segredo); vazio quando não há chave
    QString selar(const QByteArray &segredo, const char *prefixo);
    // O segredo de um texto selado com este prefixo; vazio quando não abre (outra chave, texto mexido)
    QByteArray abrir(const QString &selado, const char *prefixo);

private:
    QString contaNoCofre() const;
    QString chaveNasConfiguracoes(const QString &conta) const;
    QByteArray lerDasConfiguracoes(const QString &conta) const;
    bool gravarNasConfiguracoes(const QString &conta, const QByteArray &chave) const;

    QString m_conta;
    QString m_grupo;
    QString m_quem;
    // A chave em memória e a pasta a que pertence; semChave: já se procurou e não havia (abrir não volta
    // ao cofre a cada leitura: cada ida roda um laço local)
    QString m_contaEmMemoria;
    QByteArray m_chave;
    bool m_semChave = false;
};
