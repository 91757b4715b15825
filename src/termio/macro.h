// Macro substitution: the value of a span "@NAME@" (both "@" included).
#pragma once

#include <string>

std::string ExpandMacro(const std::string& span);
