// Entry point of avistor-admin, the administrator's tool for AVISTOR news.
#include "admin/program.h"

int main(int argc, char** argv) {
  return admin::Main(argc, argv);
}
