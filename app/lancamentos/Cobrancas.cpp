#include "lancamentos/Cobrancas.h"

// Ponto de extensão: as formas de pagamento chegam com as cobranças.
QString Cobrancas::nomeDaForma(const QString &forma) { return forma; }
