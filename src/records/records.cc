/*
 * Defines the shared records both headers declare extern, starting from their defaults.
 */
#include "records/caller_info.h"
#include "records/door_config.h"

CallerInfo callerInfo;
DoorConfig doorConfig;
KitTexts kitTexts;
