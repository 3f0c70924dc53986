/*
 * Defines PrepareTestProcess to do nothing, so the command-line arguments stay unchanged.
 */
#include "common/TestMain.h"

void PrepareTestProcess(int&, char**) {}
