#include "tools/tool_line.h"

#include "devlib/text.h"

int ToolFail(const std::string& text, std::FILE* errors) {
  std::fprintf(errors, "zedezu: %s\n", ShownText(text).c_str());
  std::fflush(errors);
  return 1;
}
