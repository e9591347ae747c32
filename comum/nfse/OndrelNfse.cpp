#include "comum/nfse/OndrelNfse.h"

namespace OndrelNfse {

namespace {
Programa &atual()
{
    static Programa p;
    return p;
}
} // namespace

void configurar(const Programa &programa) { atual() = programa; }

const Programa &programa() { return atual(); }

} // namespace OndrelNfse
