// Must not build: scenario-view's folder lies below the run's.
#include "run/grid_tasks.h"

int view_reaches_run() { return 0; }
