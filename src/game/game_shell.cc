#include "game/game_shell.h"

#include "door/close_door.h"
#include "door/start_door.h"

void GameShell() {
  StartDoor();
  CloseDoor();
}
