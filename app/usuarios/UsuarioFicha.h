#pragma once

#include "comuns/TelaBase.h"
#include "usuarios/Usuarios.h"

#include <QList>
#include <QMap>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// A ficha de um usuário: login, nome, senha, as chaves de ativo, administrador e publicar, e o
// nível de cada parte do sistema, com três modelos que preenchem os níveis de uma vez.
class UsuarioFicha : public TelaBase
{
    Q_OBJECT
public:
    explicit UsuarioFicha(QWidget *parent = nullptr);

    // id 0 ou menor: usuário novo
    void abrir(long long id, bool editavel);
    QString titulo() const;

    void mostrar(const Usuarios::Usuario &usuario);
    void setEditavel(bool editavel);
    void atualizarTravas();
    void marcarMudanca();
    void aplicarModelo(Usuarios::Modelo modelo);
    bool salvar();

    bool podeSair() override;
    QHBoxLayout *barraDeBotoes() override { return m_barra; }

Q_SIGNALS:
    void mudou();

private:
    void cancelar();
    // O que a ficha tem, num texto só, para comparar com o retrato tirado ao começar a edição
    QString valores() const;

    QHBoxLayout *m_barra = nullptr;
    Usuarios::Usuario m_usuario;
    bool m_editavel = false;
    bool m_mudou = false;
    QString m_retrato;
    bool m_carregando = false;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_nome = nullptr;
    QLineEdit *m_senha = nullptr;
    QLineEdit *m_confirmar = nullptr;
    QCheckBox *m_ativo = nullptr;
    QCheckBox *m_administrador = nullptr;
    QCheckBox *m_publicar = nullptr;
    QMap<QString, QComboBox *> m_niveis;
    QList<QPushButton *> m_modelos;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_salvar = nullptr;
};
