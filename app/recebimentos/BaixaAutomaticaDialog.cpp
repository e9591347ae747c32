#include "recebimentos/BaixaAutomaticaDialog.h"

#include <QNetworkAccessManager>

// Provisório: o diálogo chega com a baixa automática.
BaixaAutomaticaDialog::BaixaAutomaticaDialog(int idConta, QWidget *parent)
    : QDialog(parent), m_idConta(idConta), m_rede(new QNetworkAccessManager(this))
{
    setWindowTitle(QStringLiteral("Baixa automática"));
}

void BaixaAutomaticaDialog::consultar() {}
void BaixaAutomaticaDialog::mostrar() {}
void BaixaAutomaticaDialog::ligar(bool) {}
void BaixaAutomaticaDialog::desligar() {}
QString BaixaAutomaticaDialog::apelido() const { return QString(); }
void BaixaAutomaticaDialog::gravarContaServidor(int, const QString &) {}
