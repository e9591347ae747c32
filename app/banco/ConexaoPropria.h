#pragma once

#include <QSqlDatabase>
#include <QString>

// Uma conexão própria ao banco em uso, para o trabalho que grava fora da linha da janela (a conexão padrão só
// serve à linha que a abriu): aberta na linha do trabalho, com os mesmos ajustes da padrão, e fechada e
// removida no fim dela. As consultas feitas sobre ela terminam antes.
class ConexaoPropria
{
public:
    // `arquivo`: o banco em uso (DbLocal::arquivoAberto(), lido na linha da janela)
    explicit ConexaoPropria(const QString &arquivo);
    ~ConexaoPropria();
    ConexaoPropria(const ConexaoPropria &) = delete;
    ConexaoPropria &operator=(const ConexaoPropria &) = delete;

    bool ok() const { return m_ok; }
    // O motivo de não ter aberto, pronto para a frase de quem chama
    QString erro() const { return m_erro; }
    QSqlDatabase db() const;

    // Os ajustes de cada conexão ao banco (o cache, a espera pela trava de outro, a gravação no disco...): os da
    // padrão e os das próprias
    static void ajustar(const QSqlDatabase &db);

private:
    QString m_nome;
    QString m_erro;
    bool m_ok = false;
};
