// dravo: sorts, merges or copies record files as its command line says.
#include "commands/dravo/dravo_main.h"

int main(int argc, char** argv) { dravo_main(argc, argv); }
