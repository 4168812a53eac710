#include <cstdio>

int main()
{
    std::printf("Lexafy: German vocabulary trainer (no window yet)\n");
    return 0;
}
