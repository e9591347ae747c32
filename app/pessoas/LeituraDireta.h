#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3_stmt;

// Uma consulta lida só para a frente direto no SQLite da conexão padrão, para as listas de dezenas
// de milhares de linhas: cada célula sai como texto ou número sem passar por um QVariant nem pelo
// cache de linhas do driver (que custavam mais que a própria consulta). Só lê; gravar segue pelo Qt.
class LeituraDireta
{
public:
    explicit LeituraDireta(const QString &sql);
    ~LeituraDireta();
    LeituraDireta(const LeituraDireta &) = delete;
    LeituraDireta &operator=(const LeituraDireta &) = delete;

    // Falso quando não houve como preparar (sem conexão aberta, SQL inválido)
    bool ok() const { return m_consulta != nullptr; }
    // Liga o valor ao parâmetro posicional i (a partir de 1)
    void ligar(int i, const QString &valor);
    void ligar(int i, qint64 valor);
    // A próxima linha; falso no fim ou num erro (falhou() distingue)
    bool proxima();
    bool falhou() const { return m_falhou; }

    QString texto(int coluna) const;
    // Os bytes UTF-8 da célula, válidos até a próxima linha
    QByteArrayView bytes(int coluna) const;
    int inteiro(int coluna) const;

private:
    sqlite3_stmt *m_consulta = nullptr;
    bool m_falhou = false;
};
