// qrvctl: the host's command-line client of the instrument.
#include <cstdio>

int main(int, char**) {
    std::fputs("qrvctl: no commands yet\n", stderr);
    return 2;
}
