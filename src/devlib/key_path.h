// KEY_PATH marks a function that runs for every key a caller types: the
// wait and its wake-up, the read, the game's answer, the write. The compiler
// lays all of them out together in the program's text, so a key that comes
// after a pause (the caches and the TLB holding nothing of the door) touches
// a few pages of code instead of dozens scattered among the rest.
#pragma once

#define KEY_PATH __attribute__((hot))
