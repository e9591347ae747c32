#include "comum/nfse/Danfse.h"

// Provisório: o DANFSe chega com o núcleo completo.
namespace Danfse {

QString nomeArquivo(const Nota &nota) { return QStringLiteral("NFS-e %1.pdf").arg(nota.numero); }

QByteArray pdf(const Nota &) { return QByteArray(); }

bool lerXmlNfse(const QByteArray &, Nota *, QString *erro)
{
    if (erro)
        *erro = QStringLiteral("A NFS-e ainda não pode ser lida.");
    return false;
}

} // namespace Danfse
