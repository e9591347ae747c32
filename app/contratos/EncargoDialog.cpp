#include "contratos/EncargoDialog.h"

// Ponto de extensão: o diálogo chega com as cobranças mensais.
bool EncargoDialog::editar(QWidget *, Lancamentos::Encargo *, bool) { return false; }
QStringList EncargoDialog::textosDaLinha(const Lancamentos::Encargo &e) { return {e.tipo, QString(), QString(), QString()}; }
