// Builds the seed database from resources/seed at build time:
//   lexafy_seedbuilder <seed folder> <output file>
#include "tools/seedbuilder/SeedBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <output file>\n", argv[0]);
        return 2;
    }
    if (auto error = buildSeedDatabase(argv[1], argv[2])) {
        std::fprintf(stderr, "seed database: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
