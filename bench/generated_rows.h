#pragma once

// Result-table rows as a run with every option on writes them, for the benchmarks.

#include <random>

#include "harvest/company_row.h"

namespace orgvizor {

// The k-th generated company; the same `random` state gives the same row.
CompanyRow GeneratedRow(std::mt19937& random, int k);

}  // namespace orgvizor
