// Must not build: timeline_page.h is the view folder's own, not among the
// headers it shares.
#include "view/timeline_page.h"

int run_reaches_private_view() { return 0; }
