/*
 * Runs a Program and makes its result the process exit code.
 */
#include "Program.h"

int main(int, char**) {
    Program program;
    return program.run();
}
