#pragma once
// Splits row ranges over threads. The result never depends on the split: every row is
// computed from its own coordinates only.

#include <functional>

namespace quillmark::art {

// How many threads a parallel loop may use (at least 1); set once at start.
void SetThreadBudget(int threads);
int ThreadBudget();

// Calls body(begin, end) for disjoint ranges covering [0, count).
void ParallelRows(int count, const std::function<void(int begin, int end)>& body);

}  // namespace quillmark::art
