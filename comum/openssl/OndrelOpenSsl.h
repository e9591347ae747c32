#pragma once

// O que os módulos que abrem certificados pedem ao OpenSSL do processo (o do Qt Network é o mesmo).
namespace OndrelOpenSsl {

// Carrega os provedores "legacy" e "default" no contexto padrão, uma vez por processo (segura entre linhas):
// os .pfx antigos (RC2-40, 3DES) só abrem com o "legacy". Falso quando algum não carregou (fica no log).
bool carregarProvedores();

} // namespace OndrelOpenSsl
