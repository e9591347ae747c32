#include "documentos/DocumentosTarvelo.h"

#include "comum/documentos/EmitirDocumentoDialog.h"
#include "documentos/DocumentosEmitidos.h"

// Cada PDF feito no diálogo vira uma linha de documentos_emitidos presa ao registro
void DocumentosTarvelo::emitir(QWidget *pai, const QString &contexto, int idRegistro, const QString &titulo)
{
    EmitirDocumentoDialog::Guardar guardar = [contexto, idRegistro](const QString &nomeArquivo, const QByteArray &pdf,
                                                                    QString *erro) {
        return DocumentosEmitidos::gravar(contexto, idRegistro, nomeArquivo, pdf, erro) > 0;
    };
    EmitirDocumentoDialog dialogo(contexto, idRegistro, titulo, std::move(guardar), QStringLiteral("em Documentos"), pai);
    dialogo.exec();
}
