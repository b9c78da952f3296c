/*
 * Defines the one global state that the platform's functions share.
 */
#include "platform/machine.h"

Machine machine;
