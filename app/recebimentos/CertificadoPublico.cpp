#include "recebimentos/CertificadoPublico.h"

// Provisório: a extração do certificado público chega com a baixa automática.
void CertificadoPublico::exportar(QWidget *) {}
