#pragma once

#include "comuns/TelaBase.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class NfseTabelaModelo;

namespace NfseCore {
struct Certificado;
}
namespace Nfse {
class Emissor;
}

// Tela "Nota fiscal": as notas de serviço de cada emissor (um condomínio, a imobiliária pela taxa de
// administração ou de intermediação, um proprietário PJ pelo aluguel) num mês: marcar, emitir, ver e cancelar,
// a configuração do emissor e o teste do certificado. Outras telas a criam escondida só para chegar à
// configuração e ao teste de um emissor (escolherCondominio, depois configurar ou testarCertificado).
class NfseView : public TelaBase
{
    Q_OBJECT
public:
    explicit NfseView(QWidget *parent = nullptr);
    ~NfseView() override;

    void carregarCondominios();
    void carregar();
    void atualizarBotoes();
    // Escolhe o emissor do código dado; verdadeiro quando ele é então o atual
    bool escolherCondominio(int grupoEmissor);

    int idGrupo() const;
    bool imobiliaria() const; // código 0 ou abaixo (o aluguel também)
    bool aluguel() const;     // código abaixo de -10
    QString deQuem() const;
    QString competencia() const;
    // As chaves (id_cota ou id_pessoa) das linhas marcadas, na ordem da tabela
    QList<int> cotasMarcadas() const;
    // A nota da linha atual (0 sem linha); situação e chave de acesso nos ponteiros que não são nulos
    int notaSelecionada(QString *situacao = nullptr, QString *chaveAcesso = nullptr) const;
    // O andamento de uma linha durante a emissão
    void marcarLinha(int chave, const QString &situacao, const QString &mensagem);

    bool podeSair() override;

    void configurar();
    void testarCertificado();
    void emitir();
    void cancelar();
    void verNaSefin();
    // O certificado A1 aberto do emissor (pede a senha quando precisa); vazio quando não se conseguiu
    std::shared_ptr<NfseCore::Certificado> certificado();

private:
    void marcarTodas();
    // As linhas à vista crescem até o seu texto (a lista das cobranças, um nome longo); as de fora, quando
    // aparecem: medir as milhares de linhas da taxa de administração de uma vez travaria a tela
    void ajustarAlturasVisiveis();
    void terminouEmissao(int emitidas, int comProblema);
    void largarCertificado();
    bool deixarOperar(int nivelMinimo);
    // Um cancelamento aceito pela Sefin que não se gravou aqui: oferece gravar de novo até gravar ou o
    // usuário desistir (o evento fica guardado enquanto o programa está aberto)
    void oferecerGravarCancelamento(int nota);

    QComboBox *m_grupo = nullptr;
    QComboBox *m_mes = nullptr;
    QLabel *m_ambiente = nullptr;
    QLabel *m_notaDoTipo = nullptr;
    QTableView *m_tabela = nullptr;
    NfseTabelaModelo *m_modelo = nullptr;
    QTimer *m_ajusteDasAlturas = nullptr;
    std::vector<bool> m_alturasFeitas;
    QLabel *m_resumo = nullptr;
    QPushButton *m_configurar = nullptr;
    QPushButton *m_testar = nullptr;
    QPushButton *m_emitir = nullptr;
    QPushButton *m_ver = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_marcarTodas = nullptr;

    std::shared_ptr<NfseCore::Certificado> m_certificado;
    int m_chaveCertificado = -1000;
    QPointer<Nfse::Emissor> m_emissor;
    bool m_testando = false;
};
