#include "anuncios/Anuncios.h"

#include <QImage>

QByteArray Anuncios::jpegLimpo(const QImage &, int, int) { return QByteArray(); }
bool Anuncios::temMetadados(const QByteArray &) { return true; }
