#pragma once

#include <QString>
#include <QStringList>

// Apoio interno dos arquivos do modelo das vistorias (não é para as telas).
namespace VistoriasApoio {

// O valor arredondado ao centavo com exatamente duas casas e ponto ("12.35", "0.00")
QString texto2(double valor);
// "R$ 1.234,50"
QString dinheiro(double valor);
// Um valor de reparo conta (acima de 0,004)
bool conta(double valor);

// Cômodo (com os itens padrão, numa transação ou ponto de salvamento) e item novos; 0 com o erro
int inserirComodo(int idVistoria, const QString &nome, bool itensPadrao, QString *erro);
int inserirItem(int idComodo, const QString &nome, QString *erro);

// Apaga as duas cópias de cada foto, sem reclamar do que não sai
void apagarArquivos(int idVistoria, const QStringList &fotos);

} // namespace VistoriasApoio
