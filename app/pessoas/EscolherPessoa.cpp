#include "pessoas/EscolherPessoa.h"

// Ponto de extensão: o escolhedor chega com o cadastro de pessoas.
int EscolherPessoa::escolher(QWidget *, const QString &, int, const QString &) { return 0; }

QString EscolherPessoa::nomeComDocumento(int) { return QString(); }
