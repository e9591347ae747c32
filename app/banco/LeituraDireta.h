#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// Uma consulta lida só para a frente direto no SQLite da conexão padrão, para as listas de dezenas
// de milhares de linhas: cada célula sai como texto ou número sem passar por um QVariant nem pelo
// cache de linhas do driver (que custavam mais que a própria consulta). Só lê; gravar segue pelo Qt.
class LeituraDireta
{
public:
    // Prepara a consulta e liga os inteiros dados aos parâmetros posicionais 1, 2, ...
    explicit LeituraDireta(const QString &sql, std::initializer_list<qint64> valores = {});
    // O mesmo numa conexão dada (a abertura lê o desenho do banco antes de tudo)
    LeituraDireta(const QSqlDatabase &db, const QString &sql, std::initializer_list<qint64> valores = {});
    // O mesmo num sqlite3 aberto à parte (as leituras em paralelo, cada uma na sua linha de execução)
    LeituraDireta(sqlite3 *db, const QString &sql, std::initializer_list<qint64> valores = {});
    ~LeituraDireta();
    LeituraDireta(const LeituraDireta &) = delete;
    LeituraDireta &operator=(const LeituraDireta &) = delete;

    // O sqlite3 por trás de uma conexão aberta do Qt; nulo se fechada ou de outro driver
    static sqlite3 *conexao(const QSqlDatabase &db);

    // Falso quando não houve como preparar (sem conexão aberta, SQL inválido)
    bool ok() const { return m_consulta != nullptr; }
    // Liga o valor ao parâmetro posicional i (a partir de 1), antes da primeira linha
    void ligar(int i, const QString &valor);
    void ligar(int i, qint64 valor);
    // A próxima linha; falso no fim ou num erro (falhou() distingue; erro() diz qual)
    bool proxima();
    bool falhou() const { return m_falhou || !m_consulta; }
    QString erro() const { return m_erro; }

    // Como o QSqlQuery: NULL vira texto nulo, vazio vira vazio
    QString texto(int coluna) const;
    // Para colunas de poucos valores (o tipo): o mesmo texto compartilhado a cada repetição
    QString textoRepetido(int coluna);
    // Os bytes UTF-8 da célula, válidos até a próxima linha
    QByteArrayView bytes(int coluna) const;
    qint64 inteiro(int coluna) const;
    double numero(int coluna) const;
    bool nulo(int coluna) const;

private:
    void preparar(sqlite3 *db, const QString &sql, std::initializer_list<qint64> valores);
    void anotarErro();

    sqlite3_stmt *m_consulta = nullptr;
    bool m_falhou = false;
    QString m_erro;
    std::vector<std::pair<QByteArray, QString>> m_repetidos;
};
