// Storage for the run's settings record.
#include "settings/run_settings.h"

namespace settings {

RunSettings Settings;

}  // namespace settings
