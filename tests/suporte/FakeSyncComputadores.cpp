#include "FakeSync.h"

void FakeSync::rotasDeComputadores() {}
