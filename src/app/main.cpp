/*
 * Hands over to Main::Run(), whose result becomes the exit status.
 */
#include "app/Main.h"

int main(int argc, char** argv) {
  return Main::Run(argc, argv);
}
