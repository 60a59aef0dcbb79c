// quorvel: the window, and a COB file to open in it at start.
#include "ui/start.h"

int main(int argc, char** argv) { return quorvel::ui::RunQuorvel(argc, argv); }
