// The directive table and FindDirective. Matching is by prefix over the
// length of the name, so "#IDENTIFY" is an #ID line and "#ENDNOTE" an #END.
#include "newsfile/directive.h"

#include "debug/trace.h"

namespace newsfile {

short FindDirective(std::string_view line) {
  short answer = MatchDirective(line);
  TRACE(10, "Found command '%s', ID = %hd\n", DirectiveTable[answer].Name, answer);
  return answer;
}

}  // namespace newsfile
