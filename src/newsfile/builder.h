// The item builder: turns one group of lines of the line buffer into a news
// item, applying its directives and computing its CRC.
#pragma once

#include "newsfile/reader.h"
#include "settings/run_settings.h"

namespace newsfile {

// Builds the item from slots 0 to count-1 of the reader's line buffer into the
// reader's spare item and hands it to `sink`; an empty or blank group is
// dropped with a trace line. The slots may change in place (trailing white
// space, upper-cased #ACK arguments).
void NewNewsData(NewsReader& reader, int count, const settings::RunSettings& run,
                 const ItemSink& sink);

// The same for the untraced reading: the lines are the line buffer's Views,
// with the directive of each as the reader found it. Only when no trace of the
// reader, the builder or the item list is due (the debug level is below 10).
// Every group goes to `sink`: simple items that the reader's SimpleSink
// decides never come here.
void NewNewsDataFromViews(NewsReader& reader, int count, const settings::RunSettings& run,
                          const ItemSink& sink);

}  // namespace newsfile
