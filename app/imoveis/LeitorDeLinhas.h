#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;

// Leitura só para a frente das consultas grandes das listas de imóveis, direto no SQLite da conexão
// padrão: o QSqlQuery converte cada coluna de cada linha em QVariant (e o texto em UTF-16 dentro do
// SQLite) antes de alguém pedir, e isso custava três vezes a própria consulta. Sem o SQLite por baixo
// da conexão, cai num QSqlQuery só para a frente, com os mesmos resultados.
class LeitorDeLinhas
{
public:
    // Prepara e executa; os valores ligados são inteiros (os únicos que estas consultas usam)
    explicit LeitorDeLinhas(const QString &sql, std::initializer_list<qint64> valores = {});
    ~LeitorDeLinhas();
    LeitorDeLinhas(const LeitorDeLinhas &) = delete;
    LeitorDeLinhas &operator=(const LeitorDeLinhas &) = delete;

    bool ok() const { return m_ok; }
    bool proxima();
    qint64 inteiro(int coluna) const;
    double numero(int coluna) const;
    QString texto(int coluna) const;
    // Para colunas de poucos valores (o tipo): o mesmo texto compartilhado a cada repetição
    QString textoRepetido(int coluna);
    bool nulo(int coluna) const;

private:
    bool m_ok = false;
    sqlite3_stmt *m_st = nullptr;
    std::unique_ptr<QSqlQuery> m_q;
    std::vector<std::pair<QByteArray, QString>> m_repetidos;
};
