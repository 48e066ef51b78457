// Entry point of AVISTOR, the login news program.
#include "driver/run.h"

int main(int argc, char** argv) {
  driver::Run(argc, argv);
}
