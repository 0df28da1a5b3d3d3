// Curves given beside a study's (a model's prediction), read from CSV.
#ifndef SCENARIOS_STUDY_REFERENCE_CURVE_H_
#define SCENARIOS_STUDY_REFERENCE_CURVE_H_

#include <string>
#include <vector>

#include "study/study_plot.h"

// Fills *curves with the curves of CSV `text`, read from `path`: a row
// "x,y" or "x,y,name" each (a first row "x,y" or "x,y,name" is a header;
// blank rows and a UTF-8 byte-order mark are skipped), a curve for each
// name in the order they first come, those without one named `fallback`;
// each a reference series of its points in increasing x (rows of one x in
// the file's order), however its rows lie in the file. Returns false
// and fills *err with the path and line ("model.csv:3: y is not a finite
// number: 'abc'") for a row of another form, or "no points" for none.
bool read_reference_curves(const std::string& path, const std::string& text,
                           const std::string& fallback,
                           std::vector<PlotSeries>* curves, std::string* err);

#endif  // SCENARIOS_STUDY_REFERENCE_CURVE_H_
