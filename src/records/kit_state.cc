#include "records/kit_state.h"

OutputState outputState;
InputState inputState;
