// Letters typed in Unicode, for a door that keeps CP437: a letter CP437 has
// stays itself (é, ñ, ü); one it lacks becomes its plain letter where one
// plainly exists (Ł to L, Ż to Z, ø to o), so a name keeps its shape.
#pragma once

// The CP437 character for a Unicode character: its own when CP437 has it,
// else the plain letter of a Latin letter, else -1.
int NearestCp437Letter(char32_t u);
