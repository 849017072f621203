#include "WSide.h"

void WSide::Init() {}

void WSide::Home() {}
