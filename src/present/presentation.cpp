// Temporary: the presentation is not built yet.
#include "present/presentation.h"
#include "platform/console.h"
namespace present {
void PresentNewsData() {}
void ClearScreen() { platform::TheConsole().Write("\x1b[2J\x1b[H"); }
}  // namespace present
