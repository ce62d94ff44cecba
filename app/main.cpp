#include <cstdio>

int main() {
    std::puts("shamble");
    return 0;
}
