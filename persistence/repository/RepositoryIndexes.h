#pragma once

#include <string>
#include <vector>

// Indexes that speed up the repository's statements on large databases without changing them:
// the spelling look-up of the import and the transition look-ups of the statistics and streaks.
// Idempotent (CREATE INDEX IF NOT EXISTS); meant for an upgrade step and the schema of new files.
const std::vector<std::string>& repositoryIndexStatements();
