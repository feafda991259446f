// dump-view: prints a crash dump file (the exception, the registers, the stack bytes, the memory map).
#include <iostream>
#include <string>

#include "platform/crash/dump_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dump-view DUMP_FILE\n";
    return 2;
  }
  std::string error;
  const auto dump = platform::crash::ReadDumpFile(argv[1], &error);
  if (!dump) {
    std::cerr << "dump-view: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  platform::crash::PrintDump(*dump, std::cout);
  return 0;
}
