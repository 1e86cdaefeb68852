// The statements of one procedure step as the program runner collected them: the PROC
// statement first, then the step's other statements, each with where it starts in the program.
// Macro references are already resolved; comments are gone.
#pragma once

#include <string>
#include <vector>

namespace qor::runtime {

struct SourceStatement {
  std::string text;  // the statement without its ending semicolon
  int line = 0;      // 1-based line of its first character in the program
  int column = 0;    // 1-based column of its first character
};

struct StepSource {
  std::string procedure;                    // procedure name as written after PROC
  std::vector<SourceStatement> statements;  // statements[0] is the PROC statement
};

}  // namespace qor::runtime
