// The dump-set columns of a scan row: the row's part and, from its set, what the other parts
// tell (the true region, the console's model, the MechaCon version).
#pragma once

#include "collection/report.h"
#include "collection/sets.h"
#include "tool/writers.h"

// The report's rows of the sets: parts present, missing, what disagrees or is no dump, region.
std::vector<ReportSet> reportSets(const CollectionSets& sets);

// Appends the set columns of texts::scanColumns to `row` for `file` (null values where there is
// none).
void addSetColumns(Json& row, const CollectionSets& sets, const Candidate* file);
