// What `summary`, `receivers` and `plot` make of a sweep's folders, in one
// include: the folder as read (study_folder.h), the tables
// (study_tables.h) and the pictures (plot_request.h).
#ifndef SCENARIOS_STUDY_STUDY_VIEWS_H_
#define SCENARIOS_STUDY_STUDY_VIEWS_H_

#include "study/plot_request.h"
#include "study/study_folder.h"
#include "study/study_provenance.h"
#include "study/study_request.h"
#include "study/study_results.h"
#include "study/study_tables.h"

#endif  // SCENARIOS_STUDY_STUDY_VIEWS_H_
