// dravoex: sorts, merges or copies record files as its keyword groups say.
#include "commands/dravoex/dravoex_main.h"

int main(int argc, char** argv) { dravoex_main(argc, argv); }
