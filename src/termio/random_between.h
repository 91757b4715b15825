// The kit's random numbers: each draw reseeded from the time of day.
#pragma once

// value = low + a whole number from 0 to high - low - 1 (low when equal).
void RandomBetween(int low, int high, int& value);
