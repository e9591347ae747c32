#pragma once

#include "loteamentos/DesenhoDxf.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// A ligação do desenho do topógrafo (DXF) aos lotes cadastrados de um loteamento: as camadas, a tabela com
// o contorno de cada lote (escolhido à mão quando preciso) e a gravação do documento de contornos.
class ImportarDesenhoDialog : public QDialog
{
    Q_OBJECT

public:
    // Verdadeiro só quando o usuário gravou o desenho
    static bool importar(QWidget *pai, int idLoteamento, const QString &caminhoDxf, const QString &nomeArquivo);

    ImportarDesenhoDialog(QWidget *pai, int idLoteamento, const QString &caminho, const QString &nomeArquivo,
                          const DesenhoDxf::Arquivo &arquivo);

    void identificar();
    void atualizarResumo();
    void preencherTabela();
    DesenhoDxf::FrenteFundos medidas(int contorno);
    void escolheuNaLinha(int linhaDaTabela);
    bool gravar();

private:
    int idLoteamento = 0;
    QString caminho;
    QString nomeArquivo;
    DesenhoDxf::Arquivo arquivo;
    QList<DesenhoDxf::LoteCadastro> lotesCadastro;
    QSet<int> comContornoAnterior;
    DesenhoDxf::Identificacao resultado;
    QList<int> escolhas;
    QList<bool> escolhidoAMao;
    QHash<int, DesenhoDxf::FrenteFundos> cacheMedidas;
    QComboBox *comboLotes = nullptr;
    QComboBox *comboNumeros = nullptr;
    QComboBox *comboFundo = nullptr;
    QComboBox *comboEixos = nullptr;
    QCheckBox *caixaFrenteFundos = nullptr;
    QSpinBox *campoFuso = nullptr;
    QLabel *rotuloResumo = nullptr;
    QTableWidget *tabela = nullptr;
    QPushButton *botaoGravar = nullptr;
    QList<QPolygonF> poligonos; // os pontos de cada contorno do resultado (para medir), feitos uma vez por identificação
};
