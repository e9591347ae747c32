#pragma once

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QString;
class QVariant;
class QWidget;

// Peças comuns das fichas da unidade e do grupo
namespace CamposDaFicha {

// Um campo decimal de 0 a máximo, com as casas e o sufixo dados (largura máxima só quando > 0)
QDoubleSpinBox *novoDecimal(QWidget *pai, double maximo, int casas, const QString &sufixo, int larguraMax);
// Um formulário cujos campos crescem na largura (os de largura fixa ficam como são)
QFormLayout *novoForm();
// Seleciona o item cujo dado é o dado; sem ele, o primeiro
void selecionarPorDado(QComboBox *combo, const QVariant &dado);

} // namespace CamposDaFicha
