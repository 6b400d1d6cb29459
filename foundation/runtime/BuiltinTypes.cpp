// Factories of the built-in plain types, registered by the library's own
// static initialiser: float, double and char, each as its own class and
// interface, in that order.

#include "foundation/runtime/ObjectsFactory.h"

TAVREL_REGISTER_OBJECT_FACTORY(float, float)
TAVREL_REGISTER_OBJECT_FACTORY(double, double)
TAVREL_REGISTER_OBJECT_FACTORY(char, char)
