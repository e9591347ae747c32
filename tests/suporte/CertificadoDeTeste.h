#pragma once

#include "comum/nfse/NfseCore.h"

#include <memory>

// O e-CNPJ da ICP de teste já aberto (montado dos PEM, sem passar pelo .pfx), com a intermediária na cadeia
std::shared_ptr<NfseCore::Certificado> certificadoDeTeste(bool comCadeia = true);
// A raiz de teste nas autoridades da configuração SSL padrão (para falar com a FakeSefin)
void confiarNaRaizDeTeste();
