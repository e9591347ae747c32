#include "FakeSync.h"

void FakeSync::rotasDeEntrada() {}
