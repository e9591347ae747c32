#pragma once

class QWidget;

// Extrai a parte pública do certificado A1 neste computador (o .pfx e a senha não saem daqui) e a guarda por
// 7 dias no servidor, com um link para quem for configurar a API PIX do banco, ou a manda para a equipe.
namespace CertificadoPublico {

// O diálogo "Certificado público", modal, filho de pai; volta quando fecha
void exportar(QWidget *pai);

} // namespace CertificadoPublico
