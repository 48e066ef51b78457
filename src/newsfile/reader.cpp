// Temporary: the reader is not built yet.
#include "newsfile/reader.h"
namespace newsfile {
void PrepareDirectiveTable() {}
void ReadNewsFile(const std::string&) {}
void ReleaseNewsLineBuffer() {}
}  // namespace newsfile
