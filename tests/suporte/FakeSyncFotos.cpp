#include "FakeSync.h"

void FakeSync::rotasDeFotos() {}
