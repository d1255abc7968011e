// The field event the hero has asked for.
#include "hero/field_event.h"

int fieldEvent = fieldEventNone;
