// Must not build: scenario-view's folder lies below the run's.
#include "run/sweep_grid.h"

int view_reaches_run() { return 0; }
