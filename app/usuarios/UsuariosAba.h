#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

// A página dos usuários nas configurações: o administrador cadastra, altera, desativa e ativa
// os usuários e vê o histórico e a lixeira; todo usuário logado troca a própria senha.
class UsuariosAba : public QWidget
{
    Q_OBJECT
public:
    explicit UsuariosAba(QWidget *parent = nullptr);

    void carregar();
    long long selecionado() const;
    void atualizarBotoes();
    void abrirFicha(long long id, bool editavel);
    void ativarOuDesativar();
    void mostrarHistorico();
    void mostrarLixeira();

private:
    bool m_podeCadastrar;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_novo = nullptr;
    QPushButton *m_exibir = nullptr;
    QPushButton *m_alterar = nullptr;
    QPushButton *m_desativar = nullptr;
    QPushButton *m_historico = nullptr;
    QPushButton *m_lixeira = nullptr;
};
