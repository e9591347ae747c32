#include "avisos/AvisosConfigBox.h"

// Provisório: a caixa chega com os avisos.
AvisosConfigBox::AvisosConfigBox(QWidget *parent) : QGroupBox(QStringLiteral("Avisos aos inquilinos e condôminos"), parent) {}
void AvisosConfigBox::setTravado(bool) {}
void AvisosConfigBox::atualizar() {}
void AvisosConfigBox::atualizarSituacao() {}
QMap<QString, QString> AvisosConfigBox::valores() const { return {}; }
bool AvisosConfigBox::gravar(const QMap<QString, QString> &, QString *) { return true; }
void AvisosConfigBox::verPendentes() {}
void AvisosConfigBox::verHistorico() {}
void AvisosConfigBox::enviarTeste() {}
void AvisosConfigBox::ligarDesligar(bool) {}
void AvisosConfigBox::sufixosDosDias() {}
