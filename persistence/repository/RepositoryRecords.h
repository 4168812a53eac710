#pragma once

// The records the repository hands out are the persistence layer's own.
#include "persistence/RepositoryRecords.h"
#include "persistence/WordCardData.h"

#include <memory>

using WordCardDataPtr = std::shared_ptr<WordCardData>;
