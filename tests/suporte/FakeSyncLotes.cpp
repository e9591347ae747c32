#include "FakeSync.h"

void FakeSync::rotasDeLotes() {}
