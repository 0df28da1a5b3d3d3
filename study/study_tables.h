// What summary and receivers make of a study's folders: their tables as
// one, in the format asked for, with each row's provenance.
#ifndef SCENARIOS_STUDY_STUDY_TABLES_H_
#define SCENARIOS_STUDY_STUDY_TABLES_H_

#include <string>
#include <vector>

#include "study/study_folder.h"
#include "study/study_provenance.h"
#include "study/study_request.h"

// Fills *text with the table that `command` asks for of `folders` (a row
// per task, or with --group-by a row per group, each folder's in turn):
// with more than one folder a first column "study" (the folder's name);
// in all formats but JSON the columns of add_provenance_columns() last, in
// JSON the rows as {"metadata": ..., "rows": [...]}; then only --columns.
// Fills *notes with a line on each number that JSON cannot hold and has as
// null. Returns false and fills *err when the grouping is not of the grid's
// parameters, --by-time comes without --group-by, or a column is unknown.
bool make_summary(const StudyRequest& command,
                  const std::vector<StudyFolder>& folders,
                  const StudyProvenance& provenance, std::string* text,
                  std::vector<std::string>* notes, std::string* err);

// Fills *text with the receivers' table of `folders` (receiver_table(),
// with the parameters that vary within any of them or from one to
// another) as make_summary() does.
// REQUIRES: the results were read with per_receiver.
bool make_receivers(const StudyRequest& command,
                    const std::vector<StudyFolder>& folders,
                    const StudyProvenance& provenance, std::string* text,
                    std::vector<std::string>* notes, std::string* err);

#endif  // SCENARIOS_STUDY_STUDY_TABLES_H_
