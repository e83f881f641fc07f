/*
 * Hands the command line to tarvexMain, whose result becomes the exit status.
 */
#include "tarvex/tarvex.h"

int main(int argc, char** argv) { return tarvexMain(argc, argv); }
