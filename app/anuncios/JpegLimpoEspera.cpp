#include "anuncios/Anuncios.h"

#include <QImage>

// Ponto de extensão: o codificador de JPEG sem metadados chega com as fotos das vistorias (JpegLimpo.cpp);
// até lá nenhuma foto se prepara e todo JPEG conta como tendo metadados.
QByteArray Anuncios::jpegLimpo(const QImage &, int, int) { return QByteArray(); }

bool Anuncios::temMetadados(const QByteArray &) { return true; }
