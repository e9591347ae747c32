#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>

// Cada teste com pasta de dados temporária e banco novo, aberto como a partida abre
// (Partida::abrirBanco: DbLocal::inicializar e as preparações que vêm depois).
// Nunca toca a pasta de dados de verdade.
class BancoTeste
{
public:
    // abrir = false só prepara a pasta (para testes que montam o arquivo antes de abrir)
    explicit BancoTeste(bool abrir = true);
    ~BancoTeste();
    BancoTeste(const BancoTeste &) = delete;
    BancoTeste &operator=(const BancoTeste &) = delete;

    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }
    QString pasta() const { return m_dir.path(); }
    QString caminhoDb() const;

    // Reabre o banco (fecha a conexão padrão e abre de novo como a partida)
    bool reabrir(QString *erro = nullptr);
    void fechar();

    // Atalhos de consulta na conexão padrão; um SQL que não roda marca o teste como falho
    static QVariant valor(const QString &sql, const QVariantList &params = {});
    static int contar(const QString &sql, const QVariantList &params = {});
    // Verdadeiro quando rodou (para caber num QVERIFY)
    static bool exec(const QString &sql, const QVariantList &params = {});

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_erro;
};
