// Temporary: a minimal usage screen until the help texts are built.
#include "help/help.h"
#include "settings/run_settings.h"
namespace help {
void ShowHelp(const std::string&) { PrintHelpPart(stdout, 256); }
void PrintHelpPart(std::FILE* stream, short) {
  std::fprintf(stream, "Usage: %s [/?BDEFIKLPRSU] <filespec> [,<filespec>]\n",
               settings::Settings.ProgramName.c_str());
}
}  // namespace help
