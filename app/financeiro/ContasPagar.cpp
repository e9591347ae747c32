#include "financeiro/ContasPagar.h"

QList<QPair<QString, QString>> ContasPagar::categorias() { return {}; }
QString ContasPagar::nomeDaCategoria(const QString &codigo) { return codigo; }
QList<QPair<QString, QString>> ContasPagar::formas() { return {}; }
QString ContasPagar::nomeDaForma(const QString &codigo) { return codigo; }
QList<ContasPagar::Conta> ContasPagar::listar(const QString &, const QDate &, const QDate &, const QString &) { return {}; }
ContasPagar::Conta ContasPagar::carregar(int) { return {}; }
int ContasPagar::salvar(const Conta &, QString *) { return 0; }
bool ContasPagar::excluir(int, QString *) { return false; }
bool ContasPagar::pagar(int, const QDate &, double, const QString &, QString *) { return false; }
bool ContasPagar::desfazerPagamento(int, QString *) { return false; }
bool ContasPagar::anexarComprovante(QWidget *, int) { return false; }
QString ContasPagar::dadosParaPagar(int, QString *) { return {}; }
bool ContasPagar::emAbertoAte(const QDate &, int *quantas, double *soma)
{
    if (quantas)
        *quantas = 0;
    if (soma)
        *soma = 0;
    return true;
}
QList<ContasPagar::Recorrente> ContasPagar::recorrentes() { return {}; }
int ContasPagar::salvarRecorrente(const Recorrente &, QString *) { return 0; }
bool ContasPagar::excluirRecorrente(int, QString *) { return false; }
int ContasPagar::gerarRecorrentes(const QDate &) { return 0; }
int ContasPagar::diaDoRepasse() { return 10; }
void ContasPagar::salvarDiaDoRepasse(int) {}
int ContasPagar::gerarDosRepasses(const QString &, QString *) { return -1; }
