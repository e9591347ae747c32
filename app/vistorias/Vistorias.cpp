#include "vistorias/Vistorias.h"

#include <QRectF>

// Ponto de extensão: o modelo chega por partes; por ora nada grava.
using namespace Vistorias;

QString ResumoSaida::texto() const { return QString(); }

QList<QPair<QString, QString>> Vistorias::estados() { return {}; }
QString Vistorias::nomeDoEstado(const QString &codigo) { return codigo; }
QString Vistorias::nomeDoTipo(const QString &) { return QStringLiteral("Entrada"); }
int Vistorias::nota(const QString &) { return 0; }
QList<Vistoria> Vistorias::doContrato(int) { return {}; }
Vistoria Vistorias::carregar(int) { return {}; }
QList<Comodo> Vistorias::comodos(int) { return {}; }
bool Vistorias::salvarItem(const Item &) { return false; }
bool Vistorias::salvarCabecalho(const Vistoria &, QString *) { return false; }
bool Vistorias::excluir(int, QString *) { return false; }
int Vistorias::criar(int, const QString &, QString *) { return 0; }
int Vistorias::acrescentarComodo(int, const QString &, bool) { return 0; }
int Vistorias::acrescentarItem(int, const QString &) { return 0; }
bool Vistorias::renomearComodo(int, const QString &) { return false; }
bool Vistorias::excluirComodo(int) { return false; }
bool Vistorias::moverComodo(int, int) { return false; }
bool Vistorias::excluirItem(int) { return false; }
QStringList Vistorias::itensPadrao(const QString &) { return {}; }
QStringList Vistorias::comodosPadrao(const QString &, int, int, int, int) { return {}; }
QString Vistorias::pastaDasFotos(int) { return QString(); }
QString Vistorias::arquivoFoto(int, const QString &, bool) { return QString(); }
QStringList Vistorias::fotosDoComodo(int, int) { return {}; }
bool Vistorias::removerFoto(int, const QString &) { return false; }
QString Vistorias::acrescentarFoto(int, int, const QString &, QString *) { return QString(); }
QString Vistorias::estadoNaBase(int, const QString &, const QString &) { return QString(); }
QList<ItemPiorado> Vistorias::piorou(int) { return {}; }
QList<Reparo> Vistorias::reparosParaAcerto(int) { return {}; }
ResumoSaida Vistorias::resumoDaSaida(int) { return {}; }
QList<Par> Vistorias::pares(int) { return {}; }
bool Vistorias::salvarPar(int, const Par &) { return false; }
bool Vistorias::ligarFotoAoPonto(int, const QString &, const QString &) { return false; }
double Vistorias::semelhanca(const QString &, const QString &, QRectF *) { return -1; }
QString Vistorias::laudoHtml(int) { return QString(); }
QString Vistorias::laudoComparativoHtml(int) { return QString(); }
int Vistorias::emitirLaudo(QWidget *, int) { return 0; }
int Vistorias::emitirLaudoComparativo(QWidget *, int) { return 0; }
