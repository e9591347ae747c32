#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

class QJsonObject;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

// Bloco de endereço das fichas: CEP com busca, rua, número, complemento, bairro, cidade e UF.
// Troca o endereço com a ficha num mapa de chaves cep, endereco, nr, complemento, bairro, cidade, uf.
class EnderecoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit EnderecoWidget(bool comComplemento = true, QWidget *parent = nullptr);

    QMap<QString, QString> valores() const;
    void definir(const QMap<QString, QString> &valores);
    void limpar();
    bool vazio() const;
    void setSomenteLeitura(bool somenteLeitura);
    void definirExemploComplemento(const QString &exemplo);
    // Só a UF é conferida: endereço vazio ou parcial vale.
    QWidget *campoInvalido(QString *erro) const;
    void buscarCep();

    // Os campos que a busca do CEP lê e preenche: os deste bloco, ou os de uma ficha que arruma
    // o endereço do seu jeito (a de pessoa) e usa a mesma busca
    struct CamposDoCep
    {
        QLineEdit *cep = nullptr;
        QPushButton *buscar = nullptr;
        QLineEdit *endereco = nullptr;
        QLineEdit *nr = nullptr;
        QLineEdit *bairro = nullptr;
        QLineEdit *cidade = nullptr;
        QLineEdit *uf = nullptr;
    };
    // A busca do CEP: pede os 8 números, mostra "Buscando..." no botão, preenche rua, bairro, cidade
    // e UF ou avisa que não achou (as caixas sobre `dono`). Ao fim o botão volta habilitado quando
    // `liberado` diz. Nada acontece na volta se `dono` já não existe.
    static void buscarCep(QWidget *dono, QNetworkAccessManager *rede, const CamposDoCep &campos,
                          const std::function<bool()> &liberado);

    QLineEdit *campoCep() const { return m_cep; }
    QPushButton *botaoBuscar() const { return m_buscar; }
    QLineEdit *campoEndereco() const { return m_endereco; }
    QLineEdit *campoNumero() const { return m_nr; }
    QLineEdit *campoComplemento() const { return m_complemento; }
    QLineEdit *campoBairro() const { return m_bairro; }
    QLineEdit *campoCidade() const { return m_cidade; }
    QLineEdit *campoUf() const { return m_uf; }

Q_SIGNALS:
    void mudou();

private:
    QNetworkAccessManager *m_rede;
    QLineEdit *m_cep;
    QPushButton *m_buscar;
    QLineEdit *m_endereco;
    QLineEdit *m_nr;
    QLineEdit *m_complemento;
    QLineEdit *m_bairro;
    QLineEdit *m_cidade;
    QLineEdit *m_uf;
    bool m_somenteLeitura = false;
    bool m_comComplemento;
};
