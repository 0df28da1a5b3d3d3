// Builds: scenario-view's folder may include what lies below it.
#include "common/write_all.h"

int view_reaches_common() { return 0; }
