/*
 * Picks the number of jobs, asking for the processors only at 0.
 */
#include "study/study_request.h"

#include "run/usable_processors.h"

size_t study_jobs(const StudyRequest& command) {
  return command.jobs != 0 ? command.jobs : usable_processors();
}
