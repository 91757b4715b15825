/*
 * Defines the global records that the door's code shares.
 */
#include "door/caller_info.h"
#include "door/door_config.h"

CallerInfo callerInfo;
DoorConfig doorConfig;
KitTexts kitTexts;
