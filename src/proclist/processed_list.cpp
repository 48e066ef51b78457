// Temporary: the processed list is not built yet.
#include "proclist/processed_list.h"
namespace proclist {
void GetProcessedList(const std::string&) {}
bool ProcessedListExists() { return false; }
void PutProcessedList(const std::string&) {}
void ReleaseProcessedList() {}
int CheckProcessedList(const newsfile::NewsItem&) { return 0; }
}  // namespace proclist
