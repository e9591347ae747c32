#pragma once

#include "comuns/TelaBase.h"
#include "crm/Crm.h"

#include <QList>
#include <vector>

class ModeloInteressados;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Tela "Interessados": quem procura imóvel, o funil e as visitas; abre a ficha, agenda visita,
// cadastra em Pessoas, exclui e traz os interessados dos formulários do site.
class CrmView : public TelaBase
{
    Q_OBJECT
public:
    explicit CrmView(QWidget *parent = nullptr);

    void carregar(int id);
    int idSelecionado() const;
    void atualizarBotoes();
    void abrirFicha(int id, bool alterar, bool agendar);
    void buscarDoSite(bool avisar);

private:
    // Filtra pela busca o que a última leitura trouxe e mostra (cada tecla da busca passa só por aqui)
    void mostrarFiltrados(int id);
    void cadastrarEmPessoas();
    void excluir();

    // A última leitura do filtro de etapa e os textos da busca de cada um, normalizados na primeira tecla
    QList<Crm::Interessado> m_lidos;
    std::vector<Crm::TextosDaBusca> m_textos;

    QComboBox *m_filtro = nullptr;
    QLineEdit *m_busca = nullptr;
    QTableView *m_tabela = nullptr;
    ModeloInteressados *m_modelo = nullptr;
    QLabel *m_contagem = nullptr;
    QPushButton *m_btNovo = nullptr;
    QPushButton *m_btExibir = nullptr;
    QPushButton *m_btAlterar = nullptr;
    QPushButton *m_btAgendar = nullptr;
    QPushButton *m_btPessoas = nullptr;
    QPushButton *m_btExcluir = nullptr;
};
