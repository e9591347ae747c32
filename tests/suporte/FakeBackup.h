#pragma once

#include "FakeWebApi.h"

#include "backup/BackupCripto.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// O serviço de backup na nuvem (/v1/backup/...) de mentira, sobre um FakeWebApi: contas com o
// chaveiro (por versão) e os dados de recuperação feitos com o próprio BackupCripto, a ativação
// (PUT do chaveiro, 409 "chaveiro_desatualizado" fora da versão), a recuperação pela prova (o token
// novo derruba os antigos; "muitas_tentativas" depois de limiteDeTentativas recusas), o envio e a
// lista das versões e a descida de uma versão com o X-Backup-Sha256.
//
//     FakeWebApi api; api.usarComoApi();
//     FakeBackup backup(api);
//     const QString chave = backup.criarConta("ABCD1234EFGH", "senha do backup", chaveDados);
//     // a senha e o texto da chave de recuperação agora abrem a chave dos dados
//     // (BackupNuvem::comprovante, BackupNuvem::chaveDaVersao), com o token "token-da-conta"
//     backup.confere("ABCD1234EFGH", "senha", provaBase64);   // para a rota de entrada da rede
//     backup.contaDoTokenDeFora = [&](const QByteArray &t) { ... }; // tokens dos computadores da rede
//
// Os parâmetros do Argon2id das contas criadas aqui são leves (1 passada, 8 MiB), para os testes
// andarem; o formato aceita qualquer limite. O estado é público: os testes leem e mexem nele direto.
class FakeBackup
{
public:
    struct Versao
    {
        QString id;
        int chaveiroVersao = 0;
        QByteArray arquivo;
        QString criadoEm; // ISO 8601 com milissegundos
        QString mantidaComo = QStringLiteral("mais_recente");
    };

    struct Conta
    {
        QString idSistema;
        QString nome = QStringLiteral("Imobiliária de Teste");
        QList<QByteArray> tokens;
        // Dados de recuperação (os da última ativação)
        QJsonObject parametros;
        QByteArray comprovanteSenha;
        QByteArray comprovanteChave;
        // Chaveiros por versão; a atual é a maior
        QMap<int, QJsonObject> chaveiros;
        int versaoAtual = 0;
        QList<Versao> versoes; // a mais recente primeiro
    };

    explicit FakeBackup(FakeWebApi &api);
    FakeBackup(const FakeBackup &) = delete;
    FakeBackup &operator=(const FakeBackup &) = delete;

    FakeWebApi &api;
    QMap<QString, Conta> contas;
    // Recusas de prova seguidas; a partir de limiteDeTentativas, "muitas_tentativas" até bloqueadoAte
    int recusas = 0;
    int limiteDeTentativas = 5;
    QDateTime bloqueadoAte;
    // Dono de um token que não é de nenhuma conta daqui (os tokens dos computadores da rede, por
    // exemplo): devolve o id da conta, vazio quando não conhece
    std::function<QString(const QByteArray &token)> contaDoTokenDeFora;

    // Cria (ou refaz) a conta com um chaveiro novo que abre a chave dos dados com a senha e com uma
    // chave de recuperação nova; devolve o texto da chave de recuperação (como na folha)
    QString criarConta(const QString &idSistema, const QString &senha, const QByteArray &chaveDados,
                       const QByteArray &token = QByteArrayLiteral("token-da-conta"));
    // Mais um chaveiro na conta (uma ativação em outro computador): devolve o texto da chave de recuperação
    // nova; *versao (quando dado) recebe o número do chaveiro
    QString novoChaveiro(const QString &idSistema, const QString &senha, const QByteArray &chaveDados,
                         int *versao = nullptr);
    // Uma conta sem backup ligado, só com o token (para a ativação)
    Conta &contaSemBackup(const QString &idSistema, const QByteArray &token = QByteArrayLiteral("token-da-conta"));
    void aceitarToken(const QString &idSistema, const QByteArray &token);
    // Uma versão guardada (o arquivo cifrado), a mais recente primeiro
    void guardarVersao(const QString &idSistema, const QString &id, const QByteArray &arquivo, int chaveiroVersao);

    // A prova (base64) confere com a da conta? tipo "senha" ou "chave"
    bool confere(const QString &idSistema, const QString &tipo, const QString &comprovanteBase64) const;
    // A conta do "Authorization: Bearer" do pedido; nullptr quando o token não é de nenhuma
    Conta *contaDoPedido(const FakeWebApi::Pedido &pedido);

    // Os parâmetros leves das contas daqui (sal novo a cada chamada)
    static BackupCripto::Parametros parametrosLeves();

private:
    void rotas();
    std::optional<FakeWebApi::Resposta> bloqueio() const;
};
